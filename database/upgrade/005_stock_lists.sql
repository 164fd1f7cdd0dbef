/* Schema version 5: the main-barcode table that searches for part of a code
   read instead of the wide product rows, and the stock status rebuild
   STOK_SAY summing the ledger in one sorted pass.

   Safe to run again after a half-finished run (see 002): the table is made
   only when missing, the trigger and the procedure are CREATE OR ALTER, the
   table is filled again from scratch and the version row comes last, in the
   same transaction as the fill. */

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE VARIABLE missing INTEGER;
BEGIN
  SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ANABARKOD' INTO :missing;
  IF (missing = 0) THEN
    EXECUTE STATEMENT
      'CREATE TABLE ANABARKOD (
         UID     BIGINT NOT NULL,
         BARKOD  VARCHAR(20),
         CONSTRAINT PK_ANABARKOD PRIMARY KEY (UID))';
END^

SET TERM ; ^
COMMIT;

SET TERM ^ ;

/* A product's main barcode beside its key, one narrow row per product: a
   containing search over 100 000 codes reads these instead of the products'
   whole rows. Every writer of URUNLER keeps it true. */
CREATE OR ALTER TRIGGER URUNLER_ANABARKOD FOR URUNLER ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 11 AS
BEGIN
  IF (DELETING) THEN
    DELETE FROM ANABARKOD WHERE UID = OLD.UID;
  ELSE IF (INSERTING) THEN
    UPDATE OR INSERT INTO ANABARKOD (UID, BARKOD) VALUES (NEW.UID, NEW.UBARKOD) MATCHING (UID);
  ELSE IF (NEW.UID IS DISTINCT FROM OLD.UID OR NEW.UBARKOD IS DISTINCT FROM OLD.UBARKOD) THEN
  BEGIN
    IF (NEW.UID IS DISTINCT FROM OLD.UID) THEN DELETE FROM ANABARKOD WHERE UID = OLD.UID;
    UPDATE OR INSERT INTO ANABARKOD (UID, BARKOD) VALUES (NEW.UID, NEW.UBARKOD) MATCHING (UID);
  END
END^

/* Stock status: one STOKDRM row per product, in product order. Exits are the
   sale and return rows (a negative figure), entries every other movement.
   The ledger is summed in one sorted pass over the table and joined with the
   products by hash (the join key is kept off the indexes on purpose: read
   through IX_STOK_UID, each product's rows lie scattered over the file); the
   products without ledger rows are added with zeros. The rebuilt table's
   keys start again at 1, whatever the generator stood at. */
CREATE OR ALTER PROCEDURE STOK_SAY
AS
  DECLARE VARIABLE n BIGINT;
BEGIN
  DELETE FROM STOKDRM;
  n = GEN_ID(GEN_STOKDRM_ID, -GEN_ID(GEN_STOKDRM_ID, 0));
  INSERT INTO STOKDRM (STDRUID, STDRTOPLAM, STDRUBARKOD, STDRALTSNR, STDRUSTSNR,
                       STDRGRUP1, STDRGRUP2, STDRGRUP3, STDRUAD, STDRALFIY, STDRSATFIY,
                       STDRTOPSAT, STDRTOPAL, STDRFIRMA, STDRMALTOP, STDRSATTOP)
    SELECT CAST(ID AS VARCHAR(10)), T, UBARKOD, UDEPOALTSINIR, UDEPOUSTSINIR, UGRUP1, UGRUP2, UGRUP3, UAD,
           USONALFIYAT, USONSATFIY, C, T - C, UFIRMA, T * COALESCE(USONALFIYAT, 0), T * COALESCE(USONSATFIY, 0)
      FROM (SELECT U.UID AS ID, S.TOPLAM AS T, S.CIKAN AS C, U.UBARKOD, U.UDEPOALTSINIR, U.UDEPOUSTSINIR,
                   U.UGRUP1, U.UGRUP2, U.UGRUP3, U.UAD, U.USONALFIYAT, U.USONSATFIY, U.UFIRMA
              FROM URUNLER U
              JOIN (SELECT STUID || '' AS K,
                           SUM(COALESCE(STADET, 0)) AS TOPLAM,
                           SUM(IIF(STGTUR IN ('s', 'i'), COALESCE(STADET, 0), 0)) AS CIKAN
                      FROM STOK WHERE STUID IS NOT NULL GROUP BY 1) S
                ON S.K = CAST(U.UID AS VARCHAR(10)) || ''
            UNION ALL
            SELECT U.UID, 0, 0, U.UBARKOD, U.UDEPOALTSINIR, U.UDEPOUSTSINIR,
                   U.UGRUP1, U.UGRUP2, U.UGRUP3, U.UAD, U.USONALFIYAT, U.USONSATFIY, U.UFIRMA
              FROM URUNLER U
             WHERE NOT EXISTS (SELECT 1 FROM STOK WHERE STUID = CAST(U.UID AS VARCHAR(10)))) D
     ORDER BY ID;
END^

SET TERM ; ^
COMMIT;

GRANT ALL ON ANABARKOD TO ROLE KAVRUN_ROLE;
COMMIT;

/* The products' main barcodes as they are now, and the version, in one
   transaction. */
DELETE FROM ANABARKOD;
INSERT INTO ANABARKOD (UID, BARKOD) SELECT UID, UBARKOD FROM URUNLER;
UPDATE OR INSERT INTO SEMA_SURUM (SURUM, UYGULANDI, BETIK)
  VALUES (5, CURRENT_TIMESTAMP, '005_stock_lists.sql') MATCHING (SURUM);
COMMIT;
