-- Rented-material notes: the line columns 租赁明细表 still lacked (sub-class,
-- piece count, store) and the indexes of the notes window, its finder and
-- the rent reports.
ALTER TABLE 租赁明细表 ADD COLUMN 类别2 VARCHAR(50);
ALTER TABLE 租赁明细表 ADD COLUMN 数量 DOUBLE PRECISION;
ALTER TABLE 租赁明细表 ADD COLUMN 库房名称 VARCHAR(50);
CREATE INDEX ix_租赁明细表_编号 ON 租赁明细表 (编号);
CREATE INDEX ix_租赁明细表_工地名称日期 ON 租赁明细表 (工地名称, 日期)
