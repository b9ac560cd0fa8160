-- Rows of the description library's test database (the tables come from tools/poidb/schema.sql).
-- Text is UTF-8, as SQLite stores it.

-- wexgaz: ccsub of 0, 1, 2 and 5 characters; every desc column filled; NULLs; non-ASCII and a long text;
-- a point without a truck stop (5001) beside the truck stops with (4001) and without (4002) a row here.
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (1, '', 'Empty category');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (2, 'A', 'One character');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (3, 'AB', 'Two characters');
INSERT INTO wexgaz (id, ccsub, desc1, desc2, desc3) VALUES (4, '12Diner', '  Open ', 'late', ' daily  ');
INSERT INTO wexgaz (id, ccsub, desc1, desc2, desc3, desc4, desc5, desc6, desc7, desc8, desc9, desc10, desc11, desc12)
  VALUES (5, '12Museum', 'd1 ', 'd2 ', 'd3 ', 'd4 ', 'd5 ', 'd6 ', 'd7 ', 'd8 ', 'd9 ', 'd10 ', 'd11 ', 'd12');
INSERT INTO wexgaz (id, ccsub, desc1, desc2, desc3) VALUES (6, NULL, NULL, NULL, NULL);
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (7, '34Café', 'Müller''s view, 45° north');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (8, '56Long', 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (4001, '78Truck stop', 'Big lot off the highway.');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (5001, '78Truck stop', 'Listed, no truck-stop row.');
-- Two rows for one id: the first the query returns answers.
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (10, '90First', 'first');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (10, '90Second', 'second');

-- truckstop
INSERT INTO truckstop (ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, OPEN24HRS, SHOWERS, STALLS) VALUES (4001, 'Alpha Stop', '1 Main St', 'Springfield', 'IL', '62701', 'US', 'Y', 'y', 4.0);
INSERT INTO truckstop (ID, NAME, COUNTRY, TRKPARK, GPSLAT, GPSLON) VALUES (4002, 'Beta Stop', ' US ', 'NB', 40.5, -89.25);
INSERT INTO truckstop (ID, NAME, COUNTRY, OPEN24HRS) VALUES (4003, 'Gamma Stop', 'CA', 'Y');
INSERT INTO truckstop (ID, NAME, COUNTRY, OPEN24HRS) VALUES (4004, 'Delta Stop', 'us', 'Y');
INSERT INTO truckstop (ID, NAME, ADDRESS, COUNTRY, CLEARTRKFT, STALLSWMN) VALUES (4005, NULL, NULL, 'US', NULL, 2.0);
INSERT INTO truckstop (ID, NAME, COUNTRY, FUELBRAND, GPSLAT, GPSLON) VALUES (4006, 'Zürich Rest', 'US', 'Brand°', -90.0, -180.0);
-- Every column set: features cycle through Y, NB, 2, n, NO, y and empty.
INSERT INTO truckstop (ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, PHONE, FAX, ROAD, EXIT, EXITID, OPEN24HRS, CAPACITY, TRKPARK, RVPARK, CAPACITYRV, RVPARKFEE, PARKNVIEW, HAZMAT, REEFERAREA, TRLRDROP, PAVED, SECURITY, OVERNIGHT, LIGHTEDLOT, TRKDUMP, RVDUMP, BUSDUMP, FUELBRAND, SELFSERVE, PAYPUMP, FREQFUEL, CLEARTRKFT, CLEARTRKIN, CLEARRVFT, CLEARRVIN, FULLSVCRST, BUFFET, FASTFOOD1, FASTFOOD2, FASTFOOD3, TBLPHONE, DELI, TRUCKSTORE, TRVLCSTORE, RVSTORE, RVPARTACC, LP, MOTEL, MOTELNAME, MOTELNB, MOTELNB1, MOTELNB2, MOTELNB3, MOTELNB4, MOTELNB5, MOTELNB6, SHOWERS, STALLS, STALLSWMN, TRKSHOWERS, LOUNGE, TVROOM, VIDEOROOM, GAMEROOM, QUIETROOM, SLEEPROOM, PHONEROOM, INTERNET, LAUNDRY, LOTTERY, PUBLICFAX, PUBLICCOPY, CBREPAIR, TIRERPRTRK, TIRERPRRV, ENGREPAIR, ENGRPRRV, GASREPAIR, TRKPARTS, ELECT, WELD, LUBE, LUBERV, AC, ACRV, TRANSMISSN, TRANSMSNRV, TOWING, TOWINGRV, ROADSVC, ROADSVCRV, COLLISION, COLLISNRV, TRKTRLRWSH, TANKWSHOUT, RVWASH, PERMITSVC, PERMITPPD, ULTRANSNTS, TRANSCOM, ATM, WIREMONOUT, MONEYORDER, COMDATA, TRANSPLAT, TCH, MULTISVC, CCIS, EFSTRANSCK, TCK, NATSOCKLNK, TIC, NTS, TRENDAR, MAJORCCVM, MAJORCCAE, MAJORCCD, OTHERCKCD, FEDEXUPS, USPO, DATLOADMON, SCALES, BROKER, LOADBOARD, BARBER, SALON, SHOESHINE, VIDEOGAMES, GIFTSHOP, SHOPMALL, GROCERFOOD, HANDICAP, HOSPITAL, PHARMACY, OUTLETMALL, THEATER, CHAPEL, CHURCHSVC, RVRESORT, CAMP, SWIM, BOATLAUNCH, GOLF, AFFIL1, AFFIL2, AFFIL3, PUBTS, PUBEG, PUBOTD, PUBTF, PUBRF, PUBEA, CARRY, CARRYNOTE, ADVTS, ADVTSNOTE, ADVTC, ADVTCNOTE, GPSLAT, GPSLON) VALUES (9001, 'Name', 'Address', 'City', 'State', 'Zip', 'US', 'Phone', 'Fax', 'Road', 'Exit', 'Exitid', 'Y', 'Capacity', 'NB', '2', 'Capacityrv', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'Fuelbrand', 'NB', '2', 'n', 13.9, 6.0, 12.0, 0.0, 'NO', 'y', 'Fastfood1', 'Fastfood2', 'Fastfood3', '', 'Y', 'NB', '2', 'n', 'NO', 'y', 'Motel', 'Motelname', 'Motelnb', 'Motelnb1', 'Motelnb2', 'Motelnb3', 'Motelnb4', 'Motelnb5', 'Motelnb6', '', 6.0, 3.0, 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Y', 'NB', '2', 'n', 'NO', 'y', '', 'Affil1', 'Affil2', 'Affil3', 'Pubts', 'Pubeg', 'Pubotd', 'Pubtf', 'Pubrf', 'Pubea', 'Carry', 'Carrynote', 'Advts', 'Advtsnote', 'Advtc', 'Advtcnote', 33.5, -112.25);
