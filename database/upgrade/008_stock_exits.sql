/* Schema version 8: STOKTOPLAM keeps each product's exits too (STTCIKAN, the
   sum of STADET over its sale and return rows, STGTUR 's' or 'i'), and
   STOK_SAY reads its two sums from there instead of grouping the whole
   ledger.

   The rebuild summed 2 000 000 ledger rows on a large shop: a sort larger
   than the server's sort memory, written out to temporary files and read
   back, 4.6-8 s of the rebuild's 5-8 s depending on the disk. The kept sums
   are one or a few narrow rows per product.

   Safe to run again after a half-finished run (see 002): the column is added
   only when missing, procedures and triggers are CREATE OR ALTER, the table
   is filled again from scratch and the version row comes last, in the same
   transaction as the fill. */

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE VARIABLE missing INTEGER;
BEGIN
  SELECT COUNT(*) FROM RDB$RELATION_FIELDS
   WHERE RDB$RELATION_NAME = 'STOKTOPLAM' AND RDB$FIELD_NAME = 'STTCIKAN' INTO :missing;
  IF (missing = 0) THEN
    EXECUTE STATEMENT 'ALTER TABLE STOKTOPLAM ADD STTCIKAN BIGINT DEFAULT 0 NOT NULL';
END^

SET TERM ; ^
COMMIT;

SET TERM ^ ;

/* The ledger's trigger lets go of the procedure while its parameters change
   (the fill at the end makes the sums right again). */
CREATE OR ALTER TRIGGER STOK_TOPLAM FOR STOK ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
END^

/* Adds a change of one product's ledger to this connection's row. When that
   row is held by another transaction (of this connection, or a fold under
   way), the change goes into a new row: the sum stays right either way and
   the writer never waits or fails. */
CREATE OR ALTER PROCEDURE STOKTOPLAM_EKLE (UID VARCHAR(10), ADET BIGINT, SAYI BIGINT, CIKAN BIGINT)
AS
BEGIN
  BEGIN
    UPDATE STOKTOPLAM SET STTADET = STTADET + :ADET, STTSAYI = STTSAYI + :SAYI, STTCIKAN = STTCIKAN + :CIKAN
     WHERE STTBAG = CURRENT_CONNECTION AND STTUID = :UID
      ROWS 1;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO STOKTOPLAM (STTID, STTUID, STTBAG, STTADET, STTSAYI, STTCIKAN)
        VALUES (GEN_ID(GEN_STOKTOPLAM_ID, 1), :UID, CURRENT_CONNECTION, :ADET, :SAYI, :CIKAN);
    WHEN ANY DO
      INSERT INTO STOKTOPLAM (STTID, STTUID, STTBAG, STTADET, STTSAYI, STTCIKAN)
        VALUES (GEN_ID(GEN_STOKTOPLAM_ID, 1), :UID, CURRENT_CONNECTION, :ADET, :SAYI, :CIKAN);
  END
END^

/* Folds the rows of one connection into the products' folded rows. A product
   whose folded row another fold holds keeps its rows for a later fold. */
CREATE OR ALTER PROCEDURE STOKTOPLAM_TOPLA (BAG BIGINT)
AS
  DECLARE VARIABLE u VARCHAR(10);
  DECLARE VARIABLE a BIGINT;
  DECLARE VARIABLE s BIGINT;
  DECLARE VARIABLE c BIGINT;
BEGIN
  IF (BAG = 0) THEN EXIT;
  FOR SELECT STTUID, SUM(STTADET), SUM(STTSAYI), SUM(STTCIKAN) FROM STOKTOPLAM WHERE STTBAG = :BAG
       GROUP BY STTUID INTO :u, :a, :s, :c DO
  BEGIN
    UPDATE STOKTOPLAM SET STTADET = STTADET + :a, STTSAYI = STTSAYI + :s, STTCIKAN = STTCIKAN + :c
     WHERE STTBAG = 0 AND STTUID = :u
      ROWS 1;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO STOKTOPLAM (STTID, STTUID, STTBAG, STTADET, STTSAYI, STTCIKAN)
        VALUES (GEN_ID(GEN_STOKTOPLAM_ID, 1), :u, 0, :a, :s, :c);
    DELETE FROM STOKTOPLAM WHERE STTBAG = :BAG AND STTUID = :u;
    WHEN ANY DO
    BEGIN
    END
  END
END^

/* Every change of the ledger, as one change of a product's stock: its
   quantity, whether it has one, and how much of it is an exit. */
CREATE OR ALTER TRIGGER STOK_TOPLAM FOR STOK ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (NEW.STUID IS NOT DISTINCT FROM OLD.STUID AND NEW.STADET IS NOT DISTINCT FROM OLD.STADET
        AND IIF(NEW.STGTUR IN ('s', 'i'), 1, 0) = IIF(OLD.STGTUR IN ('s', 'i'), 1, 0)) THEN EXIT;
    IF (NEW.STUID = OLD.STUID) THEN
    BEGIN
      EXECUTE PROCEDURE STOKTOPLAM_EKLE(NEW.STUID, COALESCE(NEW.STADET, 0) - COALESCE(OLD.STADET, 0),
                                        IIF(NEW.STADET IS NULL, 0, 1) - IIF(OLD.STADET IS NULL, 0, 1),
                                        IIF(NEW.STGTUR IN ('s', 'i'), COALESCE(NEW.STADET, 0), 0)
                                        - IIF(OLD.STGTUR IN ('s', 'i'), COALESCE(OLD.STADET, 0), 0));
      EXIT;
    END
  END
  IF (NOT INSERTING AND OLD.STUID IS NOT NULL AND OLD.STADET IS NOT NULL) THEN
    EXECUTE PROCEDURE STOKTOPLAM_EKLE(OLD.STUID, -OLD.STADET, -1,
                                      -IIF(OLD.STGTUR IN ('s', 'i'), OLD.STADET, 0));
  IF (NOT DELETING AND NEW.STUID IS NOT NULL AND NEW.STADET IS NOT NULL) THEN
    EXECUTE PROCEDURE STOKTOPLAM_EKLE(NEW.STUID, NEW.STADET, 1, IIF(NEW.STGTUR IN ('s', 'i'), NEW.STADET, 0));
END^

/* Stock status: one STOKDRM row per product, in product order, keyed 1..n.
   Exits are the sale and return rows (a negative figure), entries every other
   movement. Both sums come from STOKTOPLAM, kept by the ledger's trigger (one
   or a few rows per product, summed here), joined with the products by hash
   (the join key kept off the indexes on purpose); the products without a kept
   row are added with zeros, as are those whose ledger rows have no quantity.
   The rows are numbered in product order (only the key and the two sums: a
   numbered stream of whole product rows is buffered and sorted at five times
   the width and took a third longer) and merged on the key, the product's
   columns joined by its key: a row is updated only when one of its figures
   differs (texts compared byte for byte, so a change of case or of trailing
   spaces is written too) or it still has the dates "Tarihleri Ekle" added,
   rows past the last product are deleted. The number of products is taken
   from the numbered rows themselves (the merge notes it in a context variable
   as it looks at each row), so the deletion agrees with what was merged even
   when products are added or deleted meanwhile. The generator is left at n,
   as a rebuild from 1 leaves it. */
CREATE OR ALTER PROCEDURE STOK_SAY
AS
  DECLARE VARIABLE n BIGINT;
BEGIN
  n = RDB$SET_CONTEXT('USER_TRANSACTION', 'KV_STOK_SAY_N', 0);
  MERGE INTO STOKDRM D
  USING (SELECT N.RN, N.NN, CAST(U.UID AS VARCHAR(10)) AS K, N.T, U.UBARKOD, U.UDEPOALTSINIR, U.UDEPOUSTSINIR,
                U.UGRUP1, U.UGRUP2, U.UGRUP3, U.UAD, U.USONALFIYAT, U.USONSATFIY, N.C, N.T - N.C AS A, U.UFIRMA,
                N.T * COALESCE(U.USONALFIYAT, 0) AS M, N.T * COALESCE(U.USONSATFIY, 0) AS N
           FROM (SELECT ROW_NUMBER() OVER (ORDER BY ID) AS RN, COUNT(*) OVER () AS NN, ID, T, C
                   FROM (SELECT U.UID AS ID, S.TOPLAM AS T, S.CIKAN AS C
                           FROM URUNLER U
                           JOIN (SELECT STTUID || '' AS K, SUM(STTADET) AS TOPLAM, SUM(STTCIKAN) AS CIKAN
                                   FROM STOKTOPLAM GROUP BY 1) S
                             ON S.K = CAST(U.UID AS VARCHAR(10)) || ''
                         UNION ALL
                         SELECT U.UID, 0, 0 FROM URUNLER U
                          WHERE NOT EXISTS (SELECT 1 FROM STOKTOPLAM
                                             WHERE STTUID = CAST(U.UID AS VARCHAR(10)))) P) N
           JOIN URUNLER U ON U.UID = N.ID) S
     ON D.STDRID = S.RN
  WHEN MATCHED AND (RDB$SET_CONTEXT('USER_TRANSACTION', 'KV_STOK_SAY_N', S.NN) IS NULL
                    OR D.STDRUID IS DISTINCT FROM S.K OR D.STDRTOPLAM IS DISTINCT FROM S.T
                    OR CAST(D.STDRUBARKOD AS VARCHAR(20) CHARACTER SET OCTETS)
                       IS DISTINCT FROM CAST(S.UBARKOD AS VARCHAR(20) CHARACTER SET OCTETS)
                    OR D.STDRALTSNR IS DISTINCT FROM S.UDEPOALTSINIR OR D.STDRUSTSNR IS DISTINCT FROM S.UDEPOUSTSINIR
                    OR CAST(D.STDRGRUP1 AS VARCHAR(10) CHARACTER SET OCTETS)
                       IS DISTINCT FROM CAST(S.UGRUP1 AS VARCHAR(10) CHARACTER SET OCTETS)
                    OR CAST(D.STDRGRUP2 AS VARCHAR(10) CHARACTER SET OCTETS)
                       IS DISTINCT FROM CAST(S.UGRUP2 AS VARCHAR(10) CHARACTER SET OCTETS)
                    OR CAST(D.STDRGRUP3 AS VARCHAR(10) CHARACTER SET OCTETS)
                       IS DISTINCT FROM CAST(S.UGRUP3 AS VARCHAR(10) CHARACTER SET OCTETS)
                    OR CAST(D.STDRUAD AS VARCHAR(100) CHARACTER SET OCTETS)
                       IS DISTINCT FROM CAST(S.UAD AS VARCHAR(100) CHARACTER SET OCTETS)
                    OR D.STDRALFIY IS DISTINCT FROM S.USONALFIYAT OR D.STDRSATFIY IS DISTINCT FROM S.USONSATFIY
                    OR D.STDRTOPSAT IS DISTINCT FROM S.C OR D.STDRTOPAL IS DISTINCT FROM S.A
                    OR CAST(D.STDRFIRMA AS VARCHAR(100) CHARACTER SET OCTETS)
                       IS DISTINCT FROM CAST(S.UFIRMA AS VARCHAR(100) CHARACTER SET OCTETS)
                    OR D.STDRMALTOP IS DISTINCT FROM S.M OR D.STDRSATTOP IS DISTINCT FROM S.N
                    OR D.STDRSTGTAR IS NOT NULL OR D.STDRSONSTCIKTAR IS NOT NULL) THEN
    UPDATE SET STDRUID = S.K, STDRTOPLAM = S.T, STDRUBARKOD = S.UBARKOD, STDRALTSNR = S.UDEPOALTSINIR,
               STDRUSTSNR = S.UDEPOUSTSINIR, STDRGRUP1 = S.UGRUP1, STDRGRUP2 = S.UGRUP2, STDRGRUP3 = S.UGRUP3,
               STDRUAD = S.UAD, STDRALFIY = S.USONALFIYAT, STDRSATFIY = S.USONSATFIY, STDRTOPSAT = S.C,
               STDRTOPAL = S.A, STDRFIRMA = S.UFIRMA, STDRMALTOP = S.M, STDRSATTOP = S.N,
               STDRSTGTAR = NULL, STDRSONSTCIKTAR = NULL
  WHEN NOT MATCHED THEN
    INSERT (STDRID, STDRUID, STDRTOPLAM, STDRUBARKOD, STDRALTSNR, STDRUSTSNR, STDRGRUP1, STDRGRUP2, STDRGRUP3,
            STDRUAD, STDRALFIY, STDRSATFIY, STDRTOPSAT, STDRTOPAL, STDRFIRMA, STDRMALTOP, STDRSATTOP)
    VALUES (S.RN + 0 * RDB$SET_CONTEXT('USER_TRANSACTION', 'KV_STOK_SAY_N', S.NN), S.K, S.T, S.UBARKOD,
            S.UDEPOALTSINIR, S.UDEPOUSTSINIR, S.UGRUP1, S.UGRUP2, S.UGRUP3, S.UAD, S.USONALFIYAT, S.USONSATFIY,
            S.C, S.A, S.UFIRMA, S.M, S.N);
  n = CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'KV_STOK_SAY_N') AS BIGINT);
  DELETE FROM STOKDRM WHERE STDRID > :n;
  n = GEN_ID(GEN_STOKDRM_ID, :n - GEN_ID(GEN_STOKDRM_ID, 0));
END^

SET TERM ; ^
COMMIT;

/* Every product's stock and exits as the ledger has them now, folded, and the
   version, in one transaction. */
DELETE FROM STOKTOPLAM;
INSERT INTO STOKTOPLAM (STTID, STTUID, STTBAG, STTADET, STTSAYI, STTCIKAN)
  SELECT GEN_ID(GEN_STOKTOPLAM_ID, 1), K, 0, A, N, C
    FROM (SELECT STUID AS K, SUM(COALESCE(STADET, 0)) AS A, COUNT(STADET) AS N,
                 SUM(IIF(STGTUR IN ('s', 'i'), COALESCE(STADET, 0), 0)) AS C
            FROM STOK WHERE STUID IS NOT NULL GROUP BY STUID);
UPDATE OR INSERT INTO SEMA_SURUM (SURUM, UYGULANDI, BETIK)
  VALUES (8, CURRENT_TIMESTAMP, '008_stock_exits.sql') MATCHING (SURUM);
COMMIT;
