-- One stock row per material and store. The key is the store, class, name,
-- spec and sub-class, a missing sub-class counting as the empty one
-- (NULL and '' are the same sub-class to the posting). Two workstations that
-- create the same missing row at once meet here: the posting inserts with
-- ON CONFLICT DO NOTHING on this index and posts to the one row that stays.
-- Rows without a store (the seeded catalogue rows) never collide: NULL keys
-- are distinct. The index also serves the posting's lookups, the store
-- first, as every stock list filters by it.
CREATE UNIQUE INDEX ux_材料规格表_库存键 ON 材料规格表 (库房编号, 类别, 品名, 规格, (COALESCE(类别2, '')));
