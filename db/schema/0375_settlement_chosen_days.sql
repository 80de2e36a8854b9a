-- The days the clerk settled a supplier for, beside the days the
-- settlement holds (开始日期, 结束日期), which reach out to any late document
-- it took. A paid-at-once document dated where two settlements' days
-- overlap is listed by the one whose chosen days hold it. Settlements
-- stored before chose the days they hold.
ALTER TABLE 供应商结算表 ADD COLUMN 选定开始日期 DATE;
ALTER TABLE 供应商结算表 ADD COLUMN 选定结束日期 DATE;
