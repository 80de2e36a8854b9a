-- Whether the contract texts may go to the FTP host without TLS, when the
-- host offers none: the account's password then crosses the network in
-- clear. Off unless the superuser allows it in the FTP settings, for the
-- row already stored too: a host that offers TLS is reached as before, and
-- one that does not is refused with a message saying where to allow it.
ALTER TABLE Ftp ADD COLUMN FtpAllowPlain INTEGER NOT NULL DEFAULT 0;
