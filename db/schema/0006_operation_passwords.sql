-- The password of one guarded action (deleting a site, a store, ...), kept
-- only as a password hash. One row per action.
CREATE TABLE 功能操作密码表 (
    操作类型 VARCHAR(50) PRIMARY KEY,
    操作密码 VARCHAR(255)
);
