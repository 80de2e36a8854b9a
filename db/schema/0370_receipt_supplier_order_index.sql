-- The detail report of receipts by supplier lays a site's effective lines
-- out by supplier, then 品名, 规格 and date, the names in pinyin order: this
-- index holds them in that order, so that its first page is a page of the
-- index read, not a supplier's years read and sorted, and the site's
-- suppliers are found one after another along it. It serves every use of
-- the narrower index on the site and the supplier, which it replaces.
-- The collation is the one every connection of the program makes known
-- as it opens (platform/db/collation.h).
DROP INDEX ix_材料入库表_工地名称姓名;
CREATE INDEX ix_材料入库表_工地状态供应商顺序 ON 材料入库表 (工地名称, 状态, 姓名 COLLATE pinyin, 品名 COLLATE pinyin, 规格 COLLATE pinyin, 日期, 行ID);
