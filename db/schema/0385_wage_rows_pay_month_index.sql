-- A wage sheet filled for a site and month prices each man's month from
-- the wage rows of that pay month at the site (what slips and sheets paid
-- of it): read by this index, not by every wage row the site ever had.
CREATE INDEX ix_工资表_工地名称应付年月 ON 工资表 (工地名称, 应付年份, 应付月份);
