-- Receipts written before they carried their time are given the time of
-- this change: like any other they go once no question can be left about
-- them, a week on, instead of staying for ever. (Receipts are written on
-- PostgreSQL only; the server's clock is the one their removal reads.)
UPDATE 提交凭据 SET 写入时间 = CURRENT_TIMESTAMP WHERE 写入时间 IS NULL;
