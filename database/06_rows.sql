/* Kavrun shop database: the rows the program must find. */

/* Accounts 1 to 5 are reserved; the account lists show keys above 5. */
INSERT INTO CARI (CID, CTIP, CFIRMAADI, CISKONTO, CRISKLIMIT) VALUES (1, 'MÜŞTERİ', 'PAREKENDE', 0, 0);
INSERT INTO CARI (CID, CTIP, CFIRMAADI, CISKONTO, CRISKLIMIT) VALUES (2, 'DİĞER', 'SATIŞ İADESİ', 0, 0);
INSERT INTO CARI (CID, CTIP, CFIRMAADI, CISKONTO, CRISKLIMIT) VALUES (3, 'DİĞER', 'KASA', 0, 0);
INSERT INTO CARI (CID, CTIP, CFIRMAADI, CISKONTO, CRISKLIMIT) VALUES (4, 'DİĞER', 'BANKA', 0, 0);
INSERT INTO CARI (CID, CTIP, CFIRMAADI, CISKONTO, CRISKLIMIT) VALUES (5, 'DİĞER', 'GİDER', 0, 0);
ALTER SEQUENCE GEN_CARI_ID RESTART WITH 5;

/* The single row of shop-wide settings. Delete and report passwords and the
   access code start as 1234; the firm panel changes them. */
INSERT INTO FIRMABILGI (FIRMAID, FIRMAADI, FIRMAYETKILI, FIRMATEL, FIRMAADRES, FIRMAIL, FIRMAILCE,
                        FIRMAYETTEL, TARIH, SAAT, DEPOIP, ISLETMETURU, YIL, VERSIYON,
                        SILSIFRE, RAPORSIFRE, OZELSIFRE, BOLGE)
VALUES (1, 'KAVRUN MAĞAZA', '', '', '', 'İSTANBUL', '', '', CURRENT_DATE, CAST('NOW' AS TIME), '',
        'MAĞAZA', EXTRACT(YEAR FROM CURRENT_DATE), 0, 1234, 1234, 1234, 'IST AVRUPA');
ALTER SEQUENCE GEN_FIRMABILGI_ID RESTART WITH 1;

/* ADMIN, every right granted. First password "1"; stored as
   pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>, made with
     openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:1 \
       -kdfopt hexsalt:e754dffc367384bec120b22cf36a4971 -kdfopt iter:100000 PBKDF2
   and the salt and the hash bytes written in base64. */
INSERT INTO KUL (KULID, KULAD, KULSIFRE, KULADI, KULSOYADI, KULBIRIM,
                 KULEKRAN, KULEKRANYETKI, CARIEKRAN, CARIEKRANYETKI, URUNEKRAN, URUNEKRANYETKI,
                 STOKEKRAN, STOKEKRANYETKI, SATISEKRAN, SATISEKRANYETKI, CEKSENETEKRAN, CEKSENETEKRANYETKI,
                 KASAEKRAN, KASAEKRANYETKI, RAPOREKRAN, RAPOREKRANYETKI, PARSATEKRAN, PARSATEKRANYETKI)
VALUES (1, 'ADMIN', 'pbkdf2-sha256$100000$51Tf/DZzhL7BILIs82pJcQ==$cUb7RgqaDH6gB7I54d8mhK+g8rEYiecgXl7ZhZ1Xc8k=',
        'YÖNETİCİ', '', 'YÖNETİM',
        'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E', 'E');
ALTER SEQUENCE GEN_KUL_ID RESTART WITH 1;

COMMIT;
