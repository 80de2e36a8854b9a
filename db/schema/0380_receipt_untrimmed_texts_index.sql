-- The report of receipts by supplier compares names, 品名 and 规格 without
-- the blanks and invisible characters at their ends; the order index holds
-- them as stored. The program stores none such, but a database brought
-- over may hold lines with them: this index holds those lines alone, by
-- site, so that the report's first page reads them beside the page it
-- reads along the order index, not the site's every line. Its condition is
-- the report's own (common/report_tables.cpp), the characters those the
-- program trims (platform::blanksAndInvisibles).
CREATE INDEX ix_材料入库表_未修剪文字 ON 材料入库表 (工地名称)
    WHERE 姓名 <> trim(姓名, @BLANKS@) OR 品名 <> trim(品名, @BLANKS@) OR 规格 <> trim(规格, @BLANKS@);
