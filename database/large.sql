/* Kavrun: a large generated shop for the benchmarks (tools/createdb --large).

   Run after the schema scripts on a new database, in one isql session. The
   sizes are divided by the session variable KV_LARGE_DIV (1 unless set, see
   tools/createdb --large=N):
     100 000 products in 8 groups, 3 000 of them with extra barcodes in OBRK2
             (lines joined by CR LF, as the product card stores them),
       2 000 customers, 200 suppliers, their account movements,
     200 000 sales (retail of every payment kind with fiscal data, returns,
             invoiced and wholesale sales on account) with 1 000 000 lines,
       9 000 closed purchase invoices with 900 000 lines and price history,
   2 010 000 stock rows (opening stock, every purchase line, every sale and
             return line), expenses, audit rows, and STOKDRM by STOK_SAY.
   Dates are spread over the 401 days that end today. Every row goes through
   the database's triggers and checks like the program's own; the keys are
   written here and the generators follow them at the end.
   Everything is made inside the engine (loops in EXECUTE BLOCKs), so the
   whole shop takes minutes. Numbers come from one fixed linear congruential
   sequence per block: the same shop every time. */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV') IS NULL) THEN
    RDB$SET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV', '1');
END^

/* ------------------------------------------------------- groups, accounts */

EXECUTE BLOCK AS
  DECLARE div INTEGER;
  DECLARE i INTEGER;
  DECLARE n INTEGER;
  DECLARE cid INTEGER = 5;
  DECLARE ad VARCHAR(20);
  DECLARE soyad VARCHAR(20);
  DECLARE ilce VARCHAR(20);
  DECLARE il VARCHAR(20);
BEGIN
  div = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV') AS INTEGER);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (1, 'GRUP1', 'GIDA', 1);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (2, 'GRUP1', 'KAHVALTI', 1);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (3, 'GRUP1', 'İÇECEK', 10);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (4, 'GRUP1', 'ŞEKERLEME', 10);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (5, 'GRUP1', 'TEMİZLİK', 20);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (6, 'GRUP1', 'KİŞİSEL', 20);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (7, 'GRUP1', 'KIRTASİYE', 20);
  INSERT INTO URUNGRUP (UGID, UGRUPNO, UGRUPADI, UGRUPKDV) VALUES (8, 'GRUP1', 'ZÜCCACİYE', 20);

  /* customers: CID 6 .. 2005 */
  n = 2000 / div;
  IF (n < 20) THEN n = 20;
  i = 0;
  WHILE (i < n) DO
  BEGIN
    cid = cid + 1;
    ad = DECODE(MOD(i, 20), 0, 'AHMET', 1, 'AYŞE', 2, 'MEHMET', 3, 'FATMA', 4, 'MUSTAFA', 5, 'EMİNE',
                6, 'ALİ', 7, 'HATİCE', 8, 'HÜSEYİN', 9, 'ZEYNEP', 10, 'HASAN', 11, 'ELİF', 12, 'İBRAHİM',
                13, 'ŞEYMA', 14, 'ÖMER', 15, 'GÜLŞEN', 16, 'YUSUF', 17, 'ÇİĞDEM', 18, 'MURAT', 'ÖZLEM');
    soyad = DECODE(MOD(i / 20, 20), 0, 'YILMAZ', 1, 'KAYA', 2, 'DEMİR', 3, 'ŞAHİN', 4, 'ÇELİK', 5, 'YILDIZ',
                   6, 'YILDIRIM', 7, 'ÖZTÜRK', 8, 'AYDIN', 9, 'ÖZDEMİR', 10, 'ARSLAN', 11, 'DOĞAN',
                   12, 'KILIÇ', 13, 'ASLAN', 14, 'ÇETİN', 15, 'KARA', 16, 'KOÇ', 17, 'KURT', 18, 'ÖZKAN', 'ŞİMŞEK');
    ilce = DECODE(MOD(i, 6), 0, 'KADIKÖY', 1, 'ÜSKÜDAR', 2, 'BEŞİKTAŞ', 3, 'ÇANKAYA', 4, 'KARŞIYAKA', 'NİLÜFER');
    il = DECODE(MOD(i, 6), 0, 'İSTANBUL', 1, 'İSTANBUL', 2, 'İSTANBUL', 3, 'ANKARA', 4, 'İZMİR', 'BURSA');
    INSERT INTO CARI (CID, CTIP, CFIRMAADI, CADI, CSOYADI, CADRES, CILCE, CIL, CTEL, CCEP, CGRUP1,
                      CRISKLIMIT, CISKONTO)
    VALUES (:cid, 'MÜŞTERİ', :ad || ' ' || :soyad || IIF(:i >= 400, ' ' || (:i / 400), ''), :ad, :soyad,
            'ATATÜRK CAD. NO:' || MOD(:i, 200), :ilce, :il, '0216' || (3000000 + :i), '0532' || (4000000 + :i),
            'PERAKENDE', 5000, IIF(MOD(:i, 10) = 0, 5, 0));
    i = i + 1;
  END

  /* suppliers: the next 200 */
  RDB$SET_CONTEXT('USER_SESSION', 'KV_FIRST_SUPPLIER', cid + 1);
  n = 200 / div;
  IF (n < 10) THEN n = 10;
  i = 0;
  WHILE (i < n) DO
  BEGIN
    cid = cid + 1;
    INSERT INTO CARI (CID, CTIP, CFIRMAADI, CADRES, CILCE, CIL, CTEL, CVERGIDAIRE, CVERGINO, CYETKILI,
                      CRISKLIMIT, CISKONTO)
    VALUES (:cid, 'FİRMA',
            DECODE(MOD(:i, 25), 0, 'GÜNEŞ', 1, 'KÖŞK', 2, 'İPEK', 3, 'DOĞAN', 4, 'YILDIZ', 5, 'ANADOLU',
                   6, 'ÖZLEM', 7, 'ÇAĞLA', 8, 'ÜNLÜ', 9, 'BEREKET', 10, 'TAŞ', 11, 'AKDENİZ', 12, 'KARADENİZ',
                   13, 'EGE', 14, 'TOROS', 15, 'ERCİYES', 16, 'ULUDAĞ', 17, 'PAMUK', 18, 'SEVİNÇ', 19, 'ŞİFA',
                   20, 'IŞIK', 21, 'AYDIN', 22, 'ÇINAR', 23, 'ÖZGÜR', 'BAŞAK') || ' ' ||
            DECODE(MOD(:i / 25, 5), 0, 'GIDA DAĞITIM', 1, 'TİCARET', 2, 'PAZARLAMA', 3, 'TOPTAN', 'LOJİSTİK') ||
            ' ' || (:i + 1),
            'SANAYİ SİTESİ ' || :i || '. SOKAK', 'İKİTELLİ', 'İSTANBUL', '0212' || (5000000 + :i), 'İKİTELLİ',
            (1000000000 + :i * 7919), 'SATIŞ SORUMLUSU', 0, MOD(:i, 3) * 5);
    i = i + 1;
  END
  RDB$SET_CONTEXT('USER_SESSION', 'KV_LAST_SUPPLIER', cid);
END^

COMMIT^

/* --------------------------------------------------------------- products */

EXECUTE BLOCK AS
  DECLARE div INTEGER;
  DECLARE n INTEGER;
  DECLARE i INTEGER = 1;
  DECLARE k INTEGER;
  DECLARE s INTEGER;
  DECLARE x BIGINT = 20240601;
  DECLARE kind INTEGER;
  DECLARE kindad VARCHAR(20);
  DECLARE grup VARCHAR(10);
  DECLARE kdv INTEGER;
  DECLARE b VARCHAR(13);
  DECLARE e1 VARCHAR(13);
  DECLARE e2 VARCHAR(13);
  DECLARE extra VARCHAR(2500);
  DECLARE alis DOUBLE PRECISION;
  DECLARE fsup INTEGER;
  DECLARE lsup INTEGER;
  DECLARE firma VARCHAR(30);
BEGIN
  div = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV') AS INTEGER);
  fsup = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_FIRST_SUPPLIER') AS INTEGER);
  lsup = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LAST_SUPPLIER') AS INTEGER);
  n = 100000 / div;
  WHILE (i <= n) DO
  BEGIN
    x = MOD(x * 1103515245 + 12345, 2147483648);
    /* EAN-13 "869" + 9 digits + check digit; extra barcodes "27"/"28" + 10 digits + check digit */
    b = '869' || LPAD(i, 9, '0');
    s = 0;
    k = 1;
    WHILE (k <= 12) DO
    BEGIN
      s = s + CAST(SUBSTRING(b FROM k FOR 1) AS INTEGER) * IIF(MOD(k, 2) = 0, 3, 1);
      k = k + 1;
    END
    b = b || MOD(10 - MOD(s, 10), 10);
    extra = NULL;
    IF (MOD(i, 33) = 16 AND i <= 99000) THEN
    BEGIN
      e1 = '27' || LPAD(i, 10, '0');
      e2 = '28' || LPAD(i, 10, '0');
      s = 0;
      k = 1;
      WHILE (k <= 12) DO
      BEGIN
        s = s + CAST(SUBSTRING(e1 FROM k FOR 1) AS INTEGER) * IIF(MOD(k, 2) = 0, 3, 1);
        k = k + 1;
      END
      e1 = e1 || MOD(10 - MOD(s, 10), 10);
      e2 = e2 || MOD(10 - MOD(s + 1, 10), 10);
      extra = e1;
      IF (MOD(i, 3) = 0) THEN extra = extra || ASCII_CHAR(13) || ASCII_CHAR(10) || e2;
    END
    kind = MOD(i / 25, 40);
    kindad = DECODE(kind, 0, 'UN', 1, 'ŞEKER', 2, 'PİRİNÇ', 3, 'BULGUR', 4, 'MAKARNA', 5, 'MERCİMEK',
                    6, 'NOHUT', 7, 'AYÇİÇEK YAĞI', 8, 'PEYNİR', 9, 'ZEYTİN', 10, 'REÇEL', 11, 'BAL',
                    12, 'TEREYAĞ', 13, 'ÇAY', 14, 'KAHVE', 15, 'MADEN SUYU', 16, 'MEYVE SUYU', 17, 'GAZOZ',
                    18, 'ÇİKOLATA', 19, 'BİSKÜVİ', 20, 'GOFRET', 21, 'HELVA', 22, 'LOKUM', 23, 'KRAKER',
                    24, 'DETERJAN', 25, 'SABUN', 26, 'ÇAMAŞIR SUYU', 27, 'BULAŞIK SIVISI', 28, 'YUMUŞATICI',
                    29, 'ŞAMPUAN', 30, 'DİŞ MACUNU', 31, 'KREM', 32, 'TIRAŞ KÖPÜĞÜ', 33, 'KALEM',
                    34, 'DEFTER', 35, 'SİLGİ', 36, 'BARDAK', 37, 'TABAK', 38, 'KASE', 'ÇATAL');
    grup = IIF(kind < 8, 'GIDA', IIF(kind < 13, 'KAHVALTI', IIF(kind < 18, 'İÇECEK', IIF(kind < 24, 'ŞEKERLEME',
           IIF(kind < 29, 'TEMİZLİK', IIF(kind < 33, 'KİŞİSEL', IIF(kind < 36, 'KIRTASİYE', 'ZÜCCACİYE')))))));
    kdv = IIF(kind < 13, 1, IIF(kind < 24, 10, 20));
    alis = ROUND(2 + MOD(x / 7, 25000) / 100.0, 2);
    k = fsup + MOD(i, lsup - fsup + 1);
    SELECT CFIRMAADI FROM CARI WHERE CID = :k INTO :firma;
    INSERT INTO URUNLER (UID, UKOD, UBARKOD, UAD, UBIRIM, USONALFIYAT, USONSATFIY, UGRUP1, UGRUP2, UFIRMA,
                         UKDVDAHILMI, UPARTINO, UKDVMATRAH, UOTV, UKARMARJI, UDEPOALTSINIR, UDEPOUSTSINIR,
                         UAKPAS, USTKGTAR, OBRK2, UMENSEI, USFIYDEGTAR)
    VALUES (:i, :i, :b,
            DECODE(MOD(:i, 25), 0, 'GÜNEŞ', 1, 'KÖŞK', 2, 'İPEK', 3, 'DOĞAN', 4, 'YILDIZ', 5, 'ANADOLU',
                   6, 'ÖZLEM', 7, 'ÇAĞLA', 8, 'ÜNLÜ', 9, 'BEREKET', 10, 'TAŞ', 11, 'AKDENİZ', 12, 'KARADENİZ',
                   13, 'EGE', 14, 'TOROS', 15, 'ERCİYES', 16, 'ULUDAĞ', 17, 'PAMUK', 18, 'SEVİNÇ', 19, 'ŞİFA',
                   20, 'IŞIK', 21, 'AYDIN', 22, 'ÇINAR', 23, 'ÖZGÜR', 'BAŞAK') || ' ' || :kindad || ' ' ||
            DECODE(MOD(:i / 1000, 10), 0, 'KLASİK', 1, 'EKSTRA', 2, 'ÖZEL', 3, 'AİLE', 4, 'EKONOMİK',
                   5, 'SEÇME', 6, 'DOĞAL', 7, 'GÜNLÜK', 8, 'TAZE', 'LÜKS') || ' ' ||
            DECODE(MOD(:i / 10000, 10), 0, '100 G', 1, '250 G', 2, '500 G', 3, '1 KG', 4, '2 KG', 5, '5 KG',
                   6, '330 ML', 7, '1 L', 8, '1,5 L', '6 LI'),
            'ADET', :alis, ROUND(:alis * 1.35 + 0.49, 0) - 0.01, :grup, SUBSTRING(:kindad FROM 1 FOR 10), :firma,
            'E', 'TL', :kdv, 0, 35, 5, 100, IIF(MOD(:i, 97) = 0, 'P', 'A'),
            CURRENT_DATE - MOD(:x, 400), :extra, 'YERLİ', CURRENT_DATE - MOD(:x / 3, 400));
    i = i + 1;
  END
END^

COMMIT^

/* ------------------------------------------------------- opening stock */

EXECUTE BLOCK AS
BEGIN
  INSERT INTO STOK (STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STBARKOD, STASID)
    SELECT 'ILK STOK', CAST(UID AS VARCHAR(10)), UAD, CURRENT_DATE - 401, 'alış', 20 + MOD(UID * 7, 80),
           UBARKOD, 0
      FROM URUNLER ORDER BY UID;
END^

COMMIT^

/* --------------------------------------------------------------- purchases */

EXECUTE BLOCK AS
  DECLARE div INTEGER;
  DECLARE np INTEGER;
  DECLARE n INTEGER;
  DECLARE alid INTEGER = 0;
  DECLARE alfid INTEGER = 0;
  DECLARE ufid INTEGER = 0;
  DECLARE l INTEGER;
  DECLARE x BIGINT = 7041977;
  DECLARE gun INTEGER;
  DECLARE tarih DATE;
  DECLARE sup INTEGER;
  DECLARE fsup INTEGER;
  DECLARE lsup INTEGER;
  DECLARE firma VARCHAR(30);
  DECLARE fatno VARCHAR(10);
  DECLARE tip VARCHAR(10);
  DECLARE p BIGINT;
  DECLARE kod VARCHAR(10);
  DECLARE barkod VARCHAR(20);
  DECLARE ad VARCHAR(100);
  DECLARE kdv INTEGER;
  DECLARE fiyat DOUBLE PRECISION;
  DECLARE satfiy DOUBLE PRECISION;
  DECLARE miktar INTEGER;
  DECLARE isk DOUBLE PRECISION;
  DECLARE g DOUBLE PRECISION;
  DECLARE d1 DOUBLE PRECISION;
  DECLARE r1 DOUBLE PRECISION;
  DECLARE bb DOUBLE PRECISION;
  DECLARE genel DOUBLE PRECISION;
BEGIN
  div = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV') AS INTEGER);
  fsup = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_FIRST_SUPPLIER') AS INTEGER);
  lsup = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LAST_SUPPLIER') AS INTEGER);
  SELECT COUNT(*) FROM URUNLER INTO :np;
  n = 9000 / div;
  WHILE (alid < n) DO
  BEGIN
    alid = alid + 1;
    gun = 400 - ((alid - 1) * 401) / n;
    tarih = CURRENT_DATE - gun;
    x = MOD(x * 1103515245 + 12345, 2147483648);
    sup = fsup + MOD(x / 11, lsup - fsup + 1);
    SELECT CFIRMAADI FROM CARI WHERE CID = :sup INTO :firma;
    fatno = 'A-' || alid;
    tip = IIF(MOD(x / 5, 2) = 0, 'PEŞİN', 'VADELİ');
    INSERT INTO ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATVADETARIHI, ALFATTIPI, ALFATFIRMAID,
                             ALFATFIRMAADI, ALFATEKISKYUZDE, ALFATAK, ALFATKUL, ALFSTOKTARIHI)
    VALUES (:alid, :fatno, :tarih, :tarih + IIF(:tip = 'PEŞİN', 0, 30), :tip, :sup, :firma,
            IIF(MOD(:alid, 4) = 0, 5, 0), 'K', IIF(MOD(:alid, 2) = 0, 'DEPO', 'ADMIN'), :tarih);
    l = 0;
    WHILE (l < 100) DO
    BEGIN
      x = MOD(x * 1103515245 + 12345, 2147483648);
      p = 1 + MOD(x / 3, np);
      SELECT UKOD, UBARKOD, UAD, UKDVMATRAH, USONALFIYAT, USONSATFIY FROM URUNLER WHERE UID = :p
        INTO :kod, :barkod, :ad, :kdv, :fiyat, :satfiy;
      miktar = 6 * (1 + MOD(x / 17, 8));
      isk = DECODE(MOD(x / 13, 3), 0, 0, 1, 5, 10);
      /* the line arithmetic of ALF_HESAPLA */
      g = fiyat * miktar;
      d1 = isk * g / 100;
      r1 = g - d1;
      bb = miktar * fiyat - d1;
      alfid = alfid + 1;
      INSERT INTO ALFATDETAY (ALFID, ALFBASID, ALFURUNKOD, ALFURUNBARKOD, ALFURUNAD, ALFMIKTAR, ALFBIRIM,
                              ALFKDV, ALFOTV, ALFTUTAR, ALFIST1, ALFISK2, ALFISK3, ALFISKTOPLAM,
                              ALFATARATOPLAM, ALFKDVTOPLAM, ALFOTVTOPLAM, ALFTOPLAM, ALFATAK, ALFATUID, ALFMALIYET)
      VALUES (:alfid, :alid, :kod, :barkod, :ad, :miktar, 'ADET', :kdv, 0, :fiyat, :isk, 0, 0, :d1, :r1,
              :kdv * :bb / 100, 0, :bb + :kdv * :bb / 100, 'A', CAST(:p AS VARCHAR(10)), :fiyat);
      INSERT INTO STOK (STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STBARKOD, STASID, STGTUR)
      VALUES (:fatno, CAST(:p AS VARCHAR(10)), :ad, :tarih, 'alış', :miktar, :barkod, :alid, 'a');
      IF (MOD(l, 9) = 0) THEN
      BEGIN
        ufid = ufid + 1;
        INSERT INTO UFIYDEG (UFID, UID, UFIRMA, UALFIY, USATFIY, UTARIH, UFATID)
        VALUES (:ufid, :p, :firma, :fiyat, :satfiy, :tarih, CAST(:alid AS VARCHAR(10)));
      END
      l = l + 1;
    END
    EXECUTE PROCEDURE ALF_TOPLAM_HESAPLA(:alid);
    SELECT ALFATGENELTOP FROM ALFATBASLIK WHERE ALID = :alid INTO :genel;
    INSERT INTO CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID)
    VALUES (:sup, :firma, :tarih + IIF(:tip = 'PEŞİN', 0, 30), :genel, 'Borç', 'Alış', '', NULL,
            CAST(:alid AS VARCHAR(10)));
    IF (tip = 'PEŞİN') THEN
      INSERT INTO CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID)
      VALUES (:sup, :firma, :tarih, :genel, 'Alacak', 'Alış', 'Peşin/Pos Tah.Verildi', 'a',
              CAST(:alid AS VARCHAR(10)));
    ELSE IF (gun > 30) THEN
      INSERT INTO CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID)
      VALUES (:sup, :firma, :tarih + 30, :genel, 'Alacak', 'Havale', 'FATURA ' || :fatno, 'a', NULL);
  END
END^

COMMIT^

/* -------------------------------------------------------------------- sales */

EXECUTE BLOCK AS
  DECLARE div INTEGER;
  DECLARE np INTEGER;
  DECLARE nc INTEGER;
  DECLARE n INTEGER;
  DECLARE satid INTEGER = 0;
  DECLARE sfatid INTEGER = 0;
  DECLARE x BIGINT = 19700101;
  DECLARE r INTEGER;
  DECLARE gun INTEGER;
  DECLARE songun INTEGER = -1;
  DECLARE gunno INTEGER = 0;
  DECLARE tarih DATE;
  DECLARE saat TIME;
  DECLARE bitis TIME;
  DECLARE satno VARCHAR(10);
  DECLARE tipi VARCHAR(10);
  DECLARE firmaid VARCHAR(10);
  DECLARE firmaad VARCHAR(30);
  DECLARE kul VARCHAR(5);
  DECLARE iade INTEGER;
  DECLARE toptan INTEGER;
  DECLARE nl INTEGER;
  DECLARE l INTEGER;
  DECLARE p BIGINT;
  DECLARE kod VARCHAR(10);
  DECLARE barkod VARCHAR(20);
  DECLARE ad VARCHAR(100);
  DECLARE grup1 VARCHAR(10);
  DECLARE grup2 VARCHAR(10);
  DECLARE kdv INTEGER;
  DECLARE alis DOUBLE PRECISION;
  DECLARE fiyat DOUBLE PRECISION;
  DECLARE miktar INTEGER;
  DECLARE tutar DOUBLE PRECISION;
  DECLARE toplam DOUBLE PRECISION;
  DECLARE kdvtop DOUBLE PRECISION;
  DECLARE nakit DOUBLE PRECISION;
  DECLARE kart DOUBLE PRECISION;
  DECLARE verilen DOUBLE PRECISION;
  DECLARE fisli INTEGER;
BEGIN
  div = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV') AS INTEGER);
  SELECT COUNT(*) FROM URUNLER INTO :np;
  SELECT COUNT(*) FROM CARI WHERE CTIP = 'MÜŞTERİ' AND CID > 5 INTO :nc;
  n = 200000 / div;
  WHILE (satid < n) DO
  BEGIN
    satid = satid + 1;
    satno = CAST(satid AS VARCHAR(10));
    gun = 400 - ((satid - 1) * 401) / n;
    IF (gun <> songun) THEN
    BEGIN
      songun = gun;
      gunno = 0;
    END
    gunno = gunno + 1;
    tarih = CURRENT_DATE - gun;
    saat = CAST('09:00:00' AS TIME) + MOD(gunno * 83, 43200);
    x = MOD(x * 1103515245 + 12345, 2147483648);
    r = MOD(x / 16, 100);
    iade = IIF(r < 1, 1, 0);
    toptan = IIF(r >= 1 AND r < 3, 1, 0);
    tipi = IIF(r < 1, 'PEŞİN', IIF(r < 3, 'VADELİ', IIF(r < 5, 'FATURA', IIF(r < 15, 'KARMA',
           IIF(r < 55, 'POS', 'PEŞİN')))));
    kul = DECODE(MOD(satid, 4), 0, 'ADMIN', 1, 'KASA1', 2, 'KASA2', 'AYSE');
    IF (iade = 1) THEN
    BEGIN
      firmaid = '2';
      firmaad = 'SATIŞ İADESİ ' || SUBSTRING(CAST(saat AS VARCHAR(13)) FROM 1 FOR 5);
    END
    ELSE IF (toptan = 1) THEN
    BEGIN
      firmaid = CAST(6 + MOD(x / 7, nc) AS VARCHAR(10));
      SELECT CFIRMAADI FROM CARI WHERE CID = CAST(:firmaid AS INTEGER) INTO :firmaad;
    END
    ELSE
    BEGIN
      firmaid = '1';
      firmaad = 'PAREKENDE ' || SUBSTRING(CAST(saat AS VARCHAR(13)) FROM 1 FOR 5);
    END
    nl = 1 + MOD(satid * 7, 9);
    toplam = 0;
    kdvtop = 0;
    l = 0;
    /* the lines first: a sale with fiscal data refuses new lines */
    WHILE (l < nl) DO
    BEGIN
      x = MOD(x * 1103515245 + 12345, 2147483648);
      p = 1 + MOD(x / 3, np);
      SELECT UKOD, UBARKOD, UAD, UGRUP1, UGRUP2, UKDVMATRAH, USONALFIYAT, USONSATFIY FROM URUNLER WHERE UID = :p
        INTO :kod, :barkod, :ad, :grup1, :grup2, :kdv, :alis, :fiyat;
      miktar = IIF(toptan = 1, 6 * (1 + MOD(x / 29, 4)), IIF(MOD(x / 29, 4) = 0, 2 + MOD(x / 31, 2), 1));
      IF (iade = 1) THEN fiyat = -fiyat;
      tutar = ROUND(fiyat * miktar, 2);
      sfatid = sfatid + 1;
      INSERT INTO SFATDETAY (SFATID, SFATBASID, SFATURUNKOD, SFATURUNBARKOD, SFATURUNAD, SFATMIKTAR, SFATBIRIM,
                             SFATKDV, SFATOTV, SFATTUTAR, SFATARATOPLAM, SFATIST1, SFATISK2, SFATISK3,
                             SFATISKTOPLAM, SFATKDVTOPLAM, SFATOTVTOPLAM, SFATTOPLAM, SFATAK, SFATUID, SFATUGR1,
                             SFATUGR2, SFATALMALIYET, SFATTAR, SFATANATUTAR, SFATKUL, SFATSAAT)
      VALUES (:sfatid, :satid, :kod, :barkod, :ad, :miktar, 'ADET', :kdv, 0, :fiyat, ABS(:tutar), 0, 0, 0, 0,
              ABS(:tutar) * :kdv / 100, 0, :tutar, 'A', CAST(:p AS VARCHAR(10)), :grup1, :grup2,
              :miktar * :alis, :tarih, :tutar, :kul, :saat);
      INSERT INTO STOK (STASFNO, STUID, STUAD, STISTARIH, STTIP, STADET, STBARKOD, STASID, STGTUR)
      VALUES (:satno, CAST(:p AS VARCHAR(10)), :ad, :tarih, IIF(:iade = 1, 'iade', 'satış'),
              IIF(:iade = 1, :miktar, -:miktar), :barkod, :satid, IIF(:iade = 1, 'i', 's'));
      toplam = toplam + tutar;
      kdvtop = kdvtop + ABS(tutar) * kdv / 100;
      l = l + 1;
    END
    nakit = IIF(tipi IN ('PEŞİN', 'FATURA'), toplam, IIF(tipi = 'KARMA', ROUND(toplam / 2, 2), 0));
    kart = IIF(toptan = 1, 0, toplam - nakit);
    IF (toptan = 1) THEN nakit = 0;
    verilen = IIF(tipi = 'PEŞİN' AND iade = 0, (CAST(toplam / 50 AS INTEGER) + 1) * 50, toplam);
    bitis = saat + 20 + 10 * nl;
    fisli = IIF(iade = 0 AND toptan = 0 AND tipi <> 'FATURA', 1, 0);
    INSERT INTO SBASLIK (SATID, SATFATNO, SATTARIHI, SATVADETARIHI, SATTIPI, SATFIRMAID, SATFIRMAADI,
                         SATTOPLAM, SATISKTOPLAM, SATARATOPLAM, SATEKISKYUZDE, SATEKISKONTO, SATKDVTOP, SATOTVTOP,
                         SATGENELTOP, SATAK, SATKUL, SATSATAN, SATFATNOGUN, SATBASSAAT, SATBITSAAT, SATVERILEN,
                         SATPARAUSTU, SATTAHNAKIT, SATTAHKART, SATFISEKUNO, SATFISZNO, SATFISNO, SATFISZAMAN,
                         SATFISKDV, SATFISTOPLAM, SATFISNAKIT, SATFISKKART)
    VALUES (:satid, :satno, :tarih, :tarih + IIF(:toptan = 1, 30, 0), :tipi, :firmaid, :firmaad,
            :toplam, 0, :toplam, 0, 0, :kdvtop, 0, :toplam, 'K', :kul, :kul, :gunno - 1, :saat, :bitis, :verilen,
            :verilen - :toplam, IIF(:iade = 1, 0, :nakit), IIF(:iade = 1, 0, :kart),
            IIF(:fisli = 1, '1', NULL), IIF(:fisli = 1, CAST(401 - :gun AS VARCHAR(20)), NULL),
            IIF(:fisli = 1, CAST(:gunno AS VARCHAR(20)), NULL), IIF(:fisli = 1, :tarih + :bitis, NULL),
            IIF(:fisli = 1, :kdvtop, NULL), IIF(:fisli = 1, :toplam, NULL), IIF(:fisli = 1, :nakit, NULL),
            IIF(:fisli = 1, :kart, NULL));
    IF (toptan = 1) THEN
    BEGIN
      INSERT INTO CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKASFID)
      VALUES (CAST(:firmaid AS INTEGER), :firmaad, :tarih + 30, :toplam, 'Alacak', 'Satış', :satno);
      IF (gun > 30 AND MOD(satid, 3) > 0) THEN
        INSERT INTO CARIKART (CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKTIPDETAY, CKAK, CKASFID)
        VALUES (CAST(:firmaid AS INTEGER), :firmaad, :tarih + 30, :toplam,
                'Borç', IIF(MOD(:satid, 2) = 0, 'Nakit', 'K.Kartı'), '', 'a', NULL);
    END
  END
END^

COMMIT^

/* ----------------------------------------------------- expenses, audit rows */

EXECUTE BLOCK AS
  DECLARE div INTEGER;
  DECLARE gun INTEGER = 400;
  DECLARE i INTEGER = 0;
  DECLARE n INTEGER;
BEGIN
  div = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KV_LARGE_DIV') AS INTEGER);
  WHILE (gun >= 0) DO
  BEGIN
    INSERT INTO GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR)
    VALUES (CURRENT_DATE - :gun, 'MUTFAK', 'KASA1', '', 50 + MOD(:gun * 37, 200));
    IF (MOD(gun, 7) = 0) THEN
      INSERT INTO GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR)
      VALUES (CURRENT_DATE - :gun, 'NAKLİYE', 'KASA2', '', 300 + MOD(:gun * 53, 700));
    IF (MOD(gun, 30) = 0) THEN
    BEGIN
      INSERT INTO GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR)
      VALUES (CURRENT_DATE - :gun, 'ELEKTRİK', 'ADMIN', '', 1500 + MOD(:gun * 71, 900));
      INSERT INTO GIDER (GTAR, GACIKLAMA, GCIKKASA, GDURUM, GTUTAR)
      VALUES (CURRENT_DATE - :gun, 'KİRA', 'ADMIN', 'ÖDENDİ', 25000);
    END
    gun = gun - 1;
  END
  n = 20000 / div;
  WHILE (i < n) DO
  BEGIN
    INSERT INTO ISLEM_LOG (TARIH, SAAT, KULLANICI, ISLEM, ISLEM_DETAY, URUNNO, BARKOD, TABLO)
    VALUES (CURRENT_DATE - MOD(:i, 401), CAST('09:00:00' AS TIME) + MOD(:i * 97, 43200),
            DECODE(MOD(:i, 4), 0, 'ADMIN', 1, 'KASA1', 2, 'KASA2', 'AYSE'),
            DECODE(MOD(:i, 3), 0, 'EKRAN GİRİŞ', 1, 'LOGIN', 'FİYAT DEĞİŞİKLİĞİ'),
            'Otomatik üretilmiş kayıt ' || :i, CAST(1 + MOD(:i, 1000) AS VARCHAR(30)), NULL, 'URUNLER');
    i = i + 1;
  END
END^

COMMIT^

/* ---------------------------------------- generators follow the keys above */

EXECUTE BLOCK AS
  DECLARE gen VARCHAR(63);
  DECLARE tbl VARCHAR(63);
  DECLARE fld VARCHAR(63);
  DECLARE mx BIGINT;
BEGIN
  FOR SELECT g, t, f FROM (
        SELECT 'GEN_URUNGRUP_ID' AS g, 'URUNGRUP' AS t, 'UGID' AS f FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_CARI_ID', 'CARI', 'CID' FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_URUNLER_ID', 'URUNLER', 'UID' FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_ALFATBASLIK_ID', 'ALFATBASLIK', 'ALID' FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_ALFATDETAY_ID', 'ALFATDETAY', 'ALFID' FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_UFIYDEG_ID', 'UFIYDEG', 'UFID' FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_SBASLIK_ID', 'SBASLIK', 'SATID' FROM RDB$DATABASE
        UNION ALL SELECT 'GEN_SFATDETAY_ID', 'SFATDETAY', 'SFATID' FROM RDB$DATABASE) INTO :gen, :tbl, :fld DO
  BEGIN
    EXECUTE STATEMENT 'SELECT COALESCE(MAX(' || fld || '), 0) FROM ' || tbl INTO :mx;
    EXECUTE STATEMENT 'ALTER SEQUENCE ' || gen || ' RESTART WITH ' || mx;
  END
END^

COMMIT^

/* the stock status list as "Stok Say" leaves it */
EXECUTE PROCEDURE STOK_SAY^

COMMIT^

SET TERM ; ^
