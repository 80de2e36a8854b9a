-- What a settlement found paid beyond what its period earned (its pay and
-- its bonus): no money out of it, but owed by the man, so it raises his
-- debt while the settlement is effective. 0 for every settlement before.
ALTER TABLE 员工工资结算表 ADD COLUMN 多付转欠款 DOUBLE PRECISION DEFAULT 0;
