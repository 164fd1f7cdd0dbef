/* Schema version 7: STOK_SAY writes only the STOKDRM rows whose figures
   changed.

   Until now the rebuild deleted all the table's rows and inserted them again:
   100 000 deleted and 100 000 new rows on a large shop for every "Stok Say",
   even when nothing had changed. The deleted rows stay in the table until no
   transaction older than the rebuild is left, and every running program
   keeps one (its commit-retaining transaction lives as long as it does), so
   each rebuild added its deleted rows to the earlier ones', every later read
   of the table walked them all, and whoever read it first once the programs
   were closed removed them all (seconds on a large shop).

   Row k still holds the k-th product in key order, with the same figures as
   before; an unchanged row is not written at all.

   Safe to run again: the procedure is CREATE OR ALTER and the version row
   comes last. */

SET TERM ^ ;

/* Stock status: one STOKDRM row per product, in product order, keyed 1..n.
   Exits are the sale and return rows (a negative figure), entries every other
   movement. The ledger is summed in one sorted pass over the table and joined
   with the products by hash (the join key is kept off the indexes on purpose:
   read through IX_STOK_UID, each product's rows lie scattered over the file);
   the products without ledger rows are added with zeros. The rows are
   numbered in product order (only the key and the two sums: a numbered
   stream of whole product rows is buffered and sorted at five times the
   width and took a third longer) and merged on the key, the product's
   columns joined by its key: a row is updated only
   when one of its figures differs (texts compared byte for byte, so a change
   of case or of trailing spaces is written too) or it still has the dates
   "Tarihleri Ekle" added, rows past the last product are deleted. The number
   of products is taken from the numbered rows themselves (the merge notes it
   in a context variable as it looks at each row), so the deletion agrees with
   what was merged even when products are added or deleted meanwhile. The
   generator is left at n, as a rebuild from 1 leaves it. */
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
                           JOIN (SELECT STUID || '' AS K,
                                        SUM(COALESCE(STADET, 0)) AS TOPLAM,
                                        SUM(IIF(STGTUR IN ('s', 'i'), COALESCE(STADET, 0), 0)) AS CIKAN
                                   FROM STOK WHERE STUID IS NOT NULL GROUP BY 1) S
                             ON S.K = CAST(U.UID AS VARCHAR(10)) || ''
                         UNION ALL
                         SELECT U.UID, 0, 0 FROM URUNLER U
                          WHERE NOT EXISTS (SELECT 1 FROM STOK WHERE STUID = CAST(U.UID AS VARCHAR(10)))) P) N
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

UPDATE OR INSERT INTO SEMA_SURUM (SURUM, UYGULANDI, BETIK)
  VALUES (7, CURRENT_TIMESTAMP, '007_stock_status_merge.sql') MATCHING (SURUM);
COMMIT;
