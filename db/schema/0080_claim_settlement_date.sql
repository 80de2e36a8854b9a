-- A claim's review list shows the date its contract's settlement took it
-- in; the claim table never had the column.
ALTER TABLE 合同索赔表 ADD COLUMN 结算日期 DATE;
