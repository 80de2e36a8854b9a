-- The detail report of receipts by supplier begins with the suppliers that
-- come first in pinyin order: the site's suppliers are found one after
-- another along this index, each read a line at most, not by reading every
-- line of the site's years.
CREATE INDEX ix_材料入库表_工地名称姓名 ON 材料入库表 (工地名称, 姓名);
