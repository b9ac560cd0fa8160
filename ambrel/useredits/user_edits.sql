-- The user-edit database: one row per point a user added, moved, renamed, retyped or deleted.
-- [DBGeoLat] and [DBGeoLon] hold the packed y and x with the top bit flipped, as signed 32-bit numbers.
CREATE TABLE [Points] (
  [ID] INTEGER NOT NULL, [FC99] INTEGER, [Name] VARCHAR(255), [Alive] BIT,
  [DBGeoLat] INTEGER, [DBGeoLon] INTEGER, [ChangeBits] INTEGER,
  [MinMag] TINYINT DEFAULT 0, [MaxMag] TINYINT DEFAULT 31, [Gaz] LONGVARBINARY);
CREATE UNIQUE INDEX [PointsID] ON [Points] ([ID]);
CREATE INDEX [PointsLocation] ON [Points] ([DBGeoLat], [DBGeoLon]);
