-- The day to which a settlement counted the rent of the rental lines it
-- took, on the settlement and on each line it took: what stays owed on a
-- settled line is its rent after that day, never the rent before it again.
-- Settlements stored before counted the rent to the day they were made,
-- which their settlement date stands for.
ALTER TABLE 供应商结算表 ADD COLUMN 租金截止日期 DATE;
ALTER TABLE 租赁明细表 ADD COLUMN 租金截止日期 DATE;

UPDATE 租赁明细表 SET 租金截止日期 = 结算日期 WHERE COALESCE(结算标志, 0) <> 0;

UPDATE 供应商结算表 SET 租金截止日期 = 结算日期
WHERE EXISTS (SELECT 1 FROM 供应商结算标记表 m WHERE m.结算编号 = 供应商结算表.编号 AND m.表名 = '租赁明细表');
