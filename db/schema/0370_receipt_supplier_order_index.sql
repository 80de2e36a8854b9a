-- The detail report of receipts by supplier lays a site's effective lines
-- out by supplier, then 品名, 规格 and date, the names in pinyin order and
-- lines without a value first: this index holds them in that order on both
-- backends, so that its first page is a page of the index read, not a
-- supplier's years read and sorted, and the site's suppliers are found one
-- after another along it. It serves every use of the narrower index on the
-- site and the supplier, which it replaces. Lines not yet effective are
-- passed over as they come: with the state after the site, PostgreSQL took
-- this index for the report by date (site and state alike) and read and
-- sorted the site's every line. The collation is the one every connection
-- of the program makes known as it opens (platform/db/collation.h).
DROP INDEX ix_材料入库表_工地名称姓名;
CREATE INDEX ix_材料入库表_工地供应商顺序 ON 材料入库表 (工地名称, 姓名 COLLATE pinyin@NULLS_FIRST@,
    品名 COLLATE pinyin@NULLS_FIRST@, 规格 COLLATE pinyin@NULLS_FIRST@, 日期@NULLS_FIRST@, 行ID);
