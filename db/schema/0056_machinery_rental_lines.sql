-- Machinery rentals: the line columns 设备租赁表 still lacked (the header
-- repeats on each line), and the lookups of its window and report.
ALTER TABLE 设备租赁表 ADD COLUMN 规格 VARCHAR(50);
ALTER TABLE 设备租赁表 ADD COLUMN 单位 VARCHAR(20);
ALTER TABLE 设备租赁表 ADD COLUMN 数量 DOUBLE PRECISION;
ALTER TABLE 设备租赁表 ADD COLUMN 计价方式 VARCHAR(10);
ALTER TABLE 设备租赁表 ADD COLUMN 单价 DOUBLE PRECISION;
ALTER TABLE 设备租赁表 ADD COLUMN 计价数量 DOUBLE PRECISION;
ALTER TABLE 设备租赁表 ADD COLUMN 起租日期 DATE;
ALTER TABLE 设备租赁表 ADD COLUMN 结束日期 DATE;
CREATE INDEX ix_设备租赁表_编号 ON 设备租赁表 (编号);
CREATE INDEX ix_设备租赁表_工地名称日期 ON 设备租赁表 (工地名称, 日期)
