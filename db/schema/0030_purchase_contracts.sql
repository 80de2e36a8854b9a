-- The purchase contract register saves and deletes a contract through the
-- shared document steps, which read a document's rows in 行ID order and
-- refuse a screen older than the stored rows. A contract is one header row
-- (its lines live in 供销合同明细表), so 行ID only has to exist here, and
-- 修改序号 counts the saves: a save that changed only the lines still
-- changes the header row, and a screen shown before it is refused.
ALTER TABLE 供销合同表 ADD COLUMN 行ID INTEGER;
ALTER TABLE 供销合同表 ADD COLUMN 修改序号 INTEGER DEFAULT 0;
