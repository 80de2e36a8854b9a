-- The movement ledger (材料明细账) reads one material of one store from every
-- table that moves it: 品名 = ? AND 规格 = ? AND 库房名称 = ? (the site's
-- ledger, 工地名称, uses the first two columns). Without an index leading
-- with the material a table of a million lines is read whole for each
-- material; with (品名, 规格) alone every line of the material in every
-- store is fetched to find the store's few.
CREATE INDEX ix_材料入库表_品名规格库房 ON 材料入库表 (品名, 规格, 库房名称);
CREATE INDEX ix_大材直进直出表_品名规格库房 ON 大材直进直出表 (品名, 规格, 库房名称);
CREATE INDEX ix_零星材料入库表_品名规格库房 ON 零星材料入库表 (品名, 规格, 库房名称);
CREATE INDEX ix_零星材料出库表_品名规格库房 ON 零星材料出库表 (品名, 规格, 库房名称);

-- Where (品名, 规格) was there already, the store joins it: the wider index
-- serves every use of the narrower one.
DROP INDEX ix_材料出库表_品名规格;
CREATE INDEX ix_材料出库表_品名规格库房 ON 材料出库表 (品名, 规格, 库房名称);
DROP INDEX ix_材料退库表_品名规格;
CREATE INDEX ix_材料退库表_品名规格库房 ON 材料退库表 (品名, 规格, 库房名称);
DROP INDEX ix_零星材料退库表_品名规格;
CREATE INDEX ix_零星材料退库表_品名规格库房 ON 零星材料退库表 (品名, 规格, 库房名称);
DROP INDEX ix_材料报损表_品名规格;
CREATE INDEX ix_材料报损表_品名规格库房 ON 材料报损表 (品名, 规格, 库房名称);

-- The rented materials' ledger reads one material of one site.
CREATE INDEX ix_租赁明细表_品名规格工地 ON 租赁明细表 (品名, 规格, 工地名称);
