/* Schema version 4: SATGUNNO, the day's sale numbers (SBASLIK.SATFATNOGUN)
   given to the till's new sales, one row per day and number under the
   table's key, so that two tills opening a sale at the same moment never
   print the same number. The till claims a number by inserting its row
   (the next number when another till holds it) in the same commit as the
   sale header. Numbers given before this version are not touched.

   Safe to run again: the table is made only when missing; the version row
   is written with UPDATE OR INSERT. */

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE VARIABLE missing INTEGER;
BEGIN
  SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SATGUNNO' INTO :missing;
  IF (missing = 0) THEN
    EXECUTE STATEMENT
      'CREATE TABLE SATGUNNO (
         TARIH  DATE NOT NULL,
         GUNNO  INTEGER NOT NULL,
         SATID  BIGINT,
         CONSTRAINT PK_SATGUNNO PRIMARY KEY (TARIH, GUNNO))';
END^

SET TERM ; ^
COMMIT;

GRANT ALL ON SATGUNNO TO ROLE KAVRUN_ROLE;
COMMIT;

UPDATE OR INSERT INTO SEMA_SURUM (SURUM, UYGULANDI, BETIK)
  VALUES (4, CURRENT_TIMESTAMP, '004_day_numbers.sql') MATCHING (SURUM);
COMMIT;
