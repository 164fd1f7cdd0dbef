/* Schema version 9: an index on the ledger's entry date (STOK.STISTARIH), so
   that the stock-entry report reads the rows of its date range instead of
   every ledger row (2 000 000 on a large shop, for a month's 70 000).

   Safe to run again after a half-finished run (see 002): the index is made
   only when missing, its statistics computed, and the version row comes
   last. */

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE VARIABLE missing INTEGER;
BEGIN
  SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_STOK_TARIHI' INTO :missing;
  IF (missing = 0) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_STOK_TARIHI ON STOK (STISTARIH)';
END^

SET TERM ; ^
COMMIT;

SET STATISTICS INDEX IX_STOK_TARIHI;
UPDATE OR INSERT INTO SEMA_SURUM (SURUM, UYGULANDI, BETIK)
  VALUES (9, CURRENT_TIMESTAMP, '009_stock_entry_dates.sql') MATCHING (SURUM);
COMMIT;
