-- A name without a sub-class was stored under NULL (seeded) and under ''
-- (written later), so name lists showed it twice. No other table points to
-- a name row by its 编号. A copy under a blank sub-class goes when the name
-- is also listed under NULL, or under a blank with a lower 编号; names the
-- seeding lists twice stay as they are. Every blank sub-class then becomes
-- the one value NULL.
DELETE FROM 材料品名表
WHERE 类别2 IS NOT NULL AND TRIM(类别2) = ''
  AND EXISTS (SELECT 1 FROM 材料品名表 other
              WHERE other.类别 = 材料品名表.类别
                AND other.品名 = 材料品名表.品名
                AND (other.类别2 IS NULL
                     OR (TRIM(other.类别2) = '' AND other.编号 < 材料品名表.编号)));

UPDATE 材料品名表 SET 类别2 = NULL WHERE TRIM(类别2) = '';
