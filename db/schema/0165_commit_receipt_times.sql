-- When each receipt was written: a workstation that ended without closing
-- its connection leaves its last receipt behind, and any later transaction
-- removes those that have outlived every question about them. Rows of
-- earlier versions carry none and stay.
ALTER TABLE 提交凭据 ADD COLUMN 写入时间 TIMESTAMP;

CREATE INDEX ix_提交凭据_写入时间 ON 提交凭据(写入时间);
