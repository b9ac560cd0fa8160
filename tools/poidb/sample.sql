-- Rows of the sample point-of-interest description database (invented places). The tables come from
-- schema.sql; scripts/sample-data reads both into DIR/poi/POIDescriptions.db.
-- ccsub: two characters of category code, then the subcategory text.

INSERT INTO wexgaz (id, ccsub, desc1, desc2, desc3, desc4) VALUES (1001, 'RSFamily restaurant',
  'The Lantern Kitchen serves breakfast all day, ',
  'home-made pies and a Friday fish fry. ',
  'Seating for 80 and a patio in summer.',
  ' Parking for cars and RVs behind the building.');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (1002, 'MUHistory museum',
  'Three floors on the river trade, with a restored steam tug at the dock.');
INSERT INTO wexgaz (id, ccsub, desc1, desc2) VALUES (1003, 'PKState park',
  'Lakeside camping, 12 km of trails ',
  'and a view point at 45° north.');
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (4001, 'TSTruck stop', 'Large truck stop at the interchange.');

INSERT INTO truckstop (ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, PHONE, FAX, ROAD, EXIT, OPEN24HRS, CAPACITY,
  TRKPARK, RVPARK, CAPACITYRV, HAZMAT, REEFERAREA, PAVED, SECURITY, OVERNIGHT, LIGHTEDLOT, FUELBRAND, SELFSERVE,
  PAYPUMP, FREQFUEL, CLEARTRKFT, CLEARTRKIN, FULLSVCRST, BUFFET, FASTFOOD1, FASTFOOD2, DELI, TRUCKSTORE, TRVLCSTORE,
  LP, MOTELNAME, SHOWERS, STALLS, STALLSWMN, TRKSHOWERS, LOUNGE, TVROOM, INTERNET, LAUNDRY, ATM, SCALES, GPSLAT, GPSLON)
VALUES (4001, 'Prairie Junction Travel Center', '4100 Frontage Rd', 'Millbrook', 'KS', '67001', 'US', '555-0100',
  '555-0101', 'I-70', '211', 'Y', '150', 'Y', 'Y', '20', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Junction Fuel', 'Y',
  'Y', 'Y', 14, 6, 'Y', 'Y', 'Burger Barn', 'Taco Trail', 'Y', 'Y', 'Y', 'Y', 'Junction Inn', 'Y', 8, 6, '12',
  'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 38.875, -97.5);

INSERT INTO truckstop (ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, PHONE, ROAD, EXIT, OPEN24HRS, TRKPARK,
  FUELBRAND, MOTELNB1, MOTELNB2, RVDUMP, TIRERPRTRK, ENGREPAIR, TOWING, HOSPITAL, PHARMACY, GPSLAT, GPSLON)
VALUES (4002, 'Cedar Creek Fuel Stop', '12 County Rd 5', 'Cedar Creek', 'NE', '68001', 'US', '555-0200', 'US-30',
  NULL, 'Y', 'Y', 'Creek Oil', 'Creekside Motel', 'Plains Lodge', 'NB', '1', 'NB', 'NB', '5', 'NB',
  41.25, -96.125);

INSERT INTO truckstop (ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, OPEN24HRS, SHOWERS, GPSLAT, GPSLON)
VALUES (4003, 'Northern Lights Truck Stop', '88 Highway 1', 'Riverton', 'MB', 'R0C 2R0', 'CA', 'Y', 'Y', 50.75, -97.0);

-- The truck stop of the sample trip (tools/trip-sample puts it beside the route between the sample
-- network's towns, under this location record ID): a general description and its truck-stop row, without
-- a position (the tool computes it from the route).
INSERT INTO wexgaz (id, ccsub, desc1) VALUES (11820001, 'TSTruck stop',
  'Truck stop halfway between Tarnwil and Ostrelingen: diesel, a restaurant and overnight parking.');

INSERT INTO truckstop (ID, NAME, ADDRESS, CITY, STATE, ZIP, COUNTRY, PHONE, OPEN24HRS, TRKPARK, FULLSVCRST, SHOWERS,
  OVERNIGHT)
VALUES (11820001, 'Midway Truck Centre', 'Kantonsstrasse 1', 'Tarnwil', NULL, '4900', 'CH', '+41 32 555 02 01', 'Y',
  'Y', 'Y', 'Y', 'Y');
