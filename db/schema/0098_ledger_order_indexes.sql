-- The movement ledger reads each section of one material in one store in
-- its listing's order, by day, then by document: 品名 = ? AND 规格 = ? AND
-- <store> = ? ORDER BY 日期, 编号. An index that ends with the day and the
-- number hands the lines over in that order, so neither backend sorts a
-- material's whole history (SQLite held such a sort in memory). Each
-- replaces the narrower index it extends, which it serves in every use.
DROP INDEX ix_材料入库表_品名规格库房;
CREATE INDEX ix_材料入库表_品名规格库房日期 ON 材料入库表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_大材直进直出表_品名规格库房;
CREATE INDEX ix_大材直进直出表_品名规格库房日期 ON 大材直进直出表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_材料出库表_品名规格库房;
CREATE INDEX ix_材料出库表_品名规格库房日期 ON 材料出库表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_材料退库表_品名规格库房;
CREATE INDEX ix_材料退库表_品名规格库房日期 ON 材料退库表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_零星材料入库表_品名规格库房;
CREATE INDEX ix_零星材料入库表_品名规格库房日期 ON 零星材料入库表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_零星材料出库表_品名规格库房;
CREATE INDEX ix_零星材料出库表_品名规格库房日期 ON 零星材料出库表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_零星材料退库表_品名规格库房;
CREATE INDEX ix_零星材料退库表_品名规格库房日期 ON 零星材料退库表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_材料报损表_品名规格库房;
CREATE INDEX ix_材料报损表_品名规格库房日期 ON 材料报损表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_盘点表_品名规格库房;
CREATE INDEX ix_盘点表_品名规格库房日期 ON 盘点表 (品名, 规格, 库房名称, 日期, 编号);
DROP INDEX ix_借用表_品名规格;
CREATE INDEX ix_借用表_品名规格库房日期 ON 借用表 (品名, 规格, 库房名称, 日期, 编号);

-- A transfer leaves one store and enters another: a section each way.
DROP INDEX ix_材料调拨表_品名规格;
CREATE INDEX ix_材料调拨表_品名规格调出库房日期 ON 材料调拨表 (品名, 规格, 调出库房名称, 日期, 编号);
CREATE INDEX ix_材料调拨表_品名规格调入库房日期 ON 材料调拨表 (品名, 规格, 调入库房名称, 日期, 编号);

-- The sundry direct deliveries kept (品名, 规格, 日期) for the lists of a
-- material's deliveries; the store's ledger gets its own.
CREATE INDEX ix_零星材料直进直出表_品名规格库房日期 ON 零星材料直进直出表 (品名, 规格, 库房名称, 日期, 编号);
