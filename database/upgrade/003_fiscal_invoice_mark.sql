/* Schema version 3: the mark of a fiscal receipt under way (SFISISARET)
   keeps what the end of an invoice needs: the invoice type, the kind of the
   customer's number, the number and the invoice number. An invoice paid on
   the device whose end was not answered (a lost link, a power cut, paper out)
   is ended with these by the next run or key, never voided.

   Safe to run again: each column is added only when missing; the version
   row comes last. */

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE VARIABLE c VARCHAR(63);
  DECLARE VARIABLE ddl VARCHAR(300);
BEGIN
  FOR SELECT C, DDL FROM (
        SELECT 'FATTIPI' AS C, 'ALTER TABLE SFISISARET ADD FATTIPI VARCHAR(20)' AS DDL FROM RDB$DATABASE
        UNION ALL SELECT 'MUKELLEF', 'ALTER TABLE SFISISARET ADD MUKELLEF VARCHAR(10)' FROM RDB$DATABASE
        UNION ALL SELECT 'VERGINO', 'ALTER TABLE SFISISARET ADD VERGINO VARCHAR(11)' FROM RDB$DATABASE
        UNION ALL SELECT 'FATURANO', 'ALTER TABLE SFISISARET ADD FATURANO VARCHAR(20)' FROM RDB$DATABASE) X
      WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS F
                         WHERE F.RDB$RELATION_NAME = 'SFISISARET' AND TRIM(F.RDB$FIELD_NAME) = X.C)
      INTO :c, :ddl DO
    EXECUTE STATEMENT ddl;
END^

SET TERM ; ^
COMMIT;

UPDATE OR INSERT INTO SEMA_SURUM (SURUM, UYGULANDI, BETIK)
  VALUES (3, CURRENT_TIMESTAMP, '003_fiscal_invoice_mark.sql') MATCHING (SURUM);
COMMIT;
