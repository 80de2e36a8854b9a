/*
 * Moves files and makes folders on an FTP host through libcurl's easy interface, and fetches small
 * files from a URL into memory. Each FtpClient command checks and encodes its remote path, builds
 * a Request, which owns one easy handle, adds its own options and performs it. While it runs,
 * libcurl calls the plain functions here for bytes, cancelling and stages, passing pointers to
 * objects that must outlive the handle's use. All transfers share the function table behind
 * curl(), filled at first use. Failures reach the caller as an FtpResult with a text for the user
 * and a detail for the log.
 */
#include "platform/ftp.h"
#include "platform/late_library.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>

#include <type_traits>

namespace platform {

namespace {

// libcurl, and the libraries it brings along (TLS, Kerberos, LDAP, SSH and
// more), is loaded at the first transfer: most sessions never move a
// contract text. Its setopt takes variable arguments, so it is called
// through this table rather than through stand-ins of its functions.
struct CurlLibrary {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    // True once every pointer above is set and curl_global_init has succeeded. Nothing is to be
    // called through the table unless this holds.
    bool ready = false;
};

CurlLibrary loadCurl()
{
    // The && chain below stops at the first function not found, so curl_global_init, last in it,
    // runs only with a full table; the pointers after a missing one stay null.
    CurlLibrary lib;
    const auto bind = [](auto& function, const char* name) {
        // decltype of the auto& parameter is a reference type, which is stripped to get the
        // pointer type the void* is cast to.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            lateSymbol("libcurl.so.4", "libcurl.so", name));
        return function != nullptr;
    };
    lib.ready = bind(lib.globalInit, "curl_global_init") && bind(lib.easyInit, "curl_easy_init")
                && bind(lib.easySetopt, "curl_easy_setopt") && bind(lib.easyPerform, "curl_easy_perform")
                && bind(lib.easyCleanup, "curl_easy_cleanup") && bind(lib.easyStrerror, "curl_easy_strerror")
                && bind(lib.slistAppend, "curl_slist_append") && bind(lib.slistFreeAll, "curl_slist_free_all")
                && lib.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return lib;
}

const CurlLibrary& curl()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // curl_global_init is not run twice.
    static const CurlLibrary lib = loadCurl();
    return lib;
}

// Null both when the library is not there and when curl_easy_init fails; perform() tells the two
// apart by the ready flag.
CURL* newHandle()
{
    return curl().ready ? curl().easyInit() : nullptr;
}

// A remote path as the URL carries it, or empty when it is no plain
// relative path: ".." or an empty segment would leave the folder meant, and
// a line break would smuggle a command of its own onto the connection.
QString encodedPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return {};
    QStringList segments;
    // A trailing slash also yields an empty segment, so "a/" is refused. Each segment is encoded
    // by itself to keep the separators: "a b/c#1.txt" becomes "a%20b/c%231.txt".
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return {};
        for (QChar c : segment) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return {};
        }
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return segments.join(u'/');
}

// What went wrong in our words; the library's own text goes to the log.
FtpResult failure(CURLcode code, const char* detail)
{
    QString reason;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        reason = QStringLiteral("无法连接FTP主机");
        break;
    case CURLE_LOGIN_DENIED:
        reason = QStringLiteral("FTP主机拒绝登录，请检查用户名和密码");
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        reason = QStringLiteral("FTP主机上没有该文件");
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        reason = QStringLiteral("FTP主机上没有该文件夹，或不允许访问");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        reason = QStringLiteral("FTP主机长时间没有响应");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        reason = QStringLiteral("FTP主机的证书未通过验证");
        break;
    case CURLE_USE_SSL_FAILED:
        reason = QStringLiteral("FTP主机不支持加密连接，FTP主机参数设置中未允许不加密的连接（会以明文发送密码）");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        reason = QStringLiteral("传输已取消");
        break;
    default:
        reason = QStringLiteral("FTP传输失败");
        break;
    }
    // libcurl may leave its error buffer empty; the general text for the code then stands in.
    const QString text = detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl().easyStrerror(code));
    return {false, reason, code == CURLE_REMOTE_FILE_NOT_FOUND, text.trimmed()};
}

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which failure()
// reports as cancelled.
int onProgress(void* handler, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<const std::function<bool()>*>(handler);
    return (*progress && !(*progress)()) ? 1 : 0;
}

// Follows a transfer through what libcurl says it sends and receives.
struct StageTracker {
    const std::function<void(FtpStage)>* handler = nullptr;
    bool lookingUp = false;
    bool connecting = false;
    bool connected = false;
    bool requested = false;
    bool receiving = false;

    void tell(FtpStage stage) const
    {
        if (handler && *handler)
            (*handler)(stage);
    }
};

// The host's name is about to be looked up.
int onResolverStart(void*, void*, void* tracker)
{
    auto* stages = static_cast<StageTracker*>(tracker);
    if (!stages->lookingUp) {
        stages->lookingUp = true;
        stages->tell(FtpStage::LookingUp);
    }
    return 0;
}

// A socket is made for an address of the host, before it connects: the
// look-up is done and the connection starts.
int onSocketMade(void* tracker, curl_socket_t, curlsocktype purpose)
{
    auto* stages = static_cast<StageTracker*>(tracker);
    // The data connection opens a socket too, and so does every further address tried; the flag
    // keeps them from starting the stages again.
    if (purpose == CURLSOCKTYPE_IPCXN && !stages->connecting) {
        stages->connecting = true;
        stages->tell(FtpStage::HostFound);
        stages->tell(FtpStage::Connecting);
    }
    return CURL_SOCKOPT_OK;
}

// Reads the stages off the control connection: the host's first line means connected, RETR or STOR
// is the request, and the first data after it, in either direction, counts as receiving. The
// outgoing lines include the login, so they are only compared here and not kept.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* tracker)
{
    auto* stages = static_cast<StageTracker*>(tracker);
    // The data carries a length and no terminating zero.
    const QByteArray text(data, qsizetype(size));
    if (type == CURLINFO_HEADER_IN && !stages->connected) {
        stages->connected = true;
        stages->tell(FtpStage::Connected);
    } else if (type == CURLINFO_HEADER_OUT && !stages->requested
               && (text.startsWith("RETR ") || text.startsWith("STOR "))) {
        stages->requested = true;
        stages->tell(FtpStage::SendingRequest);
        stages->tell(FtpStage::RequestSent);
    } else if ((type == CURLINFO_DATA_IN || type == CURLINFO_DATA_OUT) && stages->requested && !stages->receiving) {
        stages->receiving = true;
        stages->tell(FtpStage::ReceivingResponse);
    }
    return 0;
}

// Zero at the end of the file tells libcurl the upload is complete, so a read error needs the
// separate abort value.
size_t readFile(char* buffer, size_t size, size_t count, void* file)
{
    const qint64 read = static_cast<QFile*>(file)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Any count other than the one handed over makes libcurl fail the transfer, so a failed or short
// write ends the download.
size_t writeFile(char* buffer, size_t size, size_t count, void* file)
{
    const qint64 written = static_cast<QSaveFile*>(file)->write(buffer, qint64(size * count));
    return written < 0 ? 0 : size_t(written);
}

// One easy handle set up for the target; the command is added by the caller.
class Request {
public:
    // Without a handle the constructor stops here, and set(), quote() and perform() each allow for
    // that, so callers need not check. The low speed limit of 1 byte a second over the stall time
    // is what gives up a transfer that has gone silent.
    Request(const FtpTarget& target, const QString& path, const std::function<bool()>* progress)
        : curl_(newHandle())
    {
        if (!curl_)
            return;
        // The path goes in last, because a later arg() could take an escape such as %20 for a
        // placeholder. libcurl copies string options, so these byte arrays may end with the
        // constructor.
        const QByteArray url = QStringLiteral("ftp://%1:%2/%3").arg(target.host).arg(target.port).arg(path).toUtf8();
        const QByteArray user = target.user.toUtf8();
        const QByteArray password = target.password.toUtf8();
        const QByteArray caFile = target.caFile.toLocal8Bit();
        set(CURLOPT_URL, url.constData());
        set(CURLOPT_USERNAME, user.constData());
        set(CURLOPT_PASSWORD, password.constData());
        set(CURLOPT_ERRORBUFFER, error_);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_CONNECTTIMEOUT, long(target.connectTimeoutSeconds));
        set(CURLOPT_SERVER_RESPONSE_TIMEOUT, long(target.stallTimeoutSeconds));
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, long(target.stallTimeoutSeconds));
        set(CURLOPT_FTP_USE_EPSV, 1L);
        // Everything but Off and Try demands TLS; a host without it then fails with
        // CURLE_USE_SSL_FAILED.
        const long tls = target.tls == FtpTarget::Tls::Off   ? long(CURLUSESSL_NONE)
                         : target.tls == FtpTarget::Tls::Try ? long(CURLUSESSL_TRY)
                                                             : long(CURLUSESSL_ALL);
        set(CURLOPT_USE_SSL, tls);
        set(CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        set(CURLOPT_SSL_VERIFYPEER, target.verifyPeer ? 1L : 0L);
        set(CURLOPT_SSL_VERIFYHOST, target.verifyPeer ? 2L : 0L);
        if (!caFile.isEmpty())
            set(CURLOPT_CAINFO, caFile.constData());
        // libcurl makes no progress calls by default, so they are switched on only for a handler.
        // It keeps the pointer, so the std::function must outlive the request.
        if (progress && *progress) {
            set(CURLOPT_NOPROGRESS, 0L);
            set(CURLOPT_XFERINFOFUNCTION, &onProgress);
            set(CURLOPT_XFERINFODATA, const_cast<std::function<bool()>*>(progress));
        }
    }
    ~Request()
    {
        if (quote_)
            curl().slistFreeAll(quote_);
        // easyCleanup closes the connection, so the two stages are told around it. The connected
        // flag is set only through onDebug, hence a request that follows no stages, or never
        // reached the host, tells neither.
        if (stages_.connected)
            stages_.tell(FtpStage::Disconnecting);
        if (curl_)
            curl().easyCleanup(curl_);
        if (stages_.connected)
            stages_.tell(FtpStage::Disconnected);
    }
    // libcurl holds the addresses of error_ and stages_ inside this object, and a copy would clean
    // up the same handle twice.
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // The value passes through variable arguments without conversion, so its type must be exactly
    // the one the option expects: long for numbers (1L, not 1), curl_off_t for the _LARGE options,
    // else a pointer.
    template <typename T>
    void set(CURLoption option, T value)
    {
        if (curl_)
            curl().easySetopt(curl_, option, value);
    }
    void followStages(const std::function<void(FtpStage)>* handler)
    {
        if (!handler || !*handler)
            return;
        // The debug callback is called only in verbose mode, so both are set together.
        stages_.handler = handler;
        set(CURLOPT_RESOLVER_START_FUNCTION, &onResolverStart);
        set(CURLOPT_RESOLVER_START_DATA, &stages_);
        set(CURLOPT_SOCKOPTFUNCTION, &onSocketMade);
        set(CURLOPT_SOCKOPTDATA, &stages_);
        set(CURLOPT_VERBOSE, 1L);
        set(CURLOPT_DEBUGFUNCTION, &onDebug);
        set(CURLOPT_DEBUGDATA, &stages_);
    }
    void quote(const QByteArray& command)
    {
        if (!curl_)
            return;
        // The list is not copied by libcurl, so it is kept in quote_ until the destructor.
        quote_ = curl().slistAppend(quote_, command.constData());
        set(CURLOPT_QUOTE, quote_);
    }
    FtpResult perform()
    {
        if (!curl_)
            return {false, QStringLiteral("FTP传输失败"), false,
                    curl().ready ? QStringLiteral("curl_easy_init failed") : QStringLiteral("libcurl.so.4 not loaded")};
        const CURLcode code = curl().easyPerform(curl_);
        // Told for a failed transfer as well, as long as the host had answered.
        if (stages_.connected)
            stages_.tell(FtpStage::ResponseReceived);
        if (code != CURLE_OK)
            return failure(code, error_);
        return {true, {}};
    }

private:
    CURL* curl_;
    StageTracker stages_;
    curl_slist* quote_ = nullptr;
    char error_[CURL_ERROR_SIZE] = {};
};

// The last stage of a transfer, told once its connection has ended.
struct CompletedAtEnd {
    const std::function<void(FtpStage)>& handler;
    ~CompletedAtEnd()
    {
        if (handler)
            handler(FtpStage::Completed);
    }
};

FtpResult badPath(const QString& path)
{
    return {false, QStringLiteral("FTP主机上的路径不正确：") + path};
}

} // namespace

FtpClient::FtpClient(FtpTarget target) : target_(std::move(target)) {}

FtpResult FtpClient::makeDirectory(const QString& folder)
{
    const QString path = encodedPath(folder);
    // One level only. The MKD line below carries the name unencoded, so it relies on encodedPath
    // having refused control characters.
    if (path.isEmpty() || folder.contains(u'/'))
        return badPath(folder);
    // MKD may be refused because the folder is there already ('*': go on);
    // the change into it afterwards tells whether it exists now.
    Request request(target_, path + u'/', &progress_);
    request.quote("*MKD " + folder.toUtf8());
    // No listing is fetched; the trailing slash in the URL makes libcurl change into the folder,
    // and that decides the result.
    request.set(CURLOPT_NOBODY, 1L);
    return request.perform();
}

FtpResult FtpClient::upload(const QString& localFile, const QString& remotePath)
{
    const QString path = encodedPath(remotePath);
    if (path.isEmpty())
        return badPath(remotePath);
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("无法读取文件：") + localFile};
    const CompletedAtEnd completed{stage_};
    Request request(target_, path, &progress_);
    request.followStages(&stage_);
    request.set(CURLOPT_UPLOAD, 1L);
    request.set(CURLOPT_READFUNCTION, &readFile);
    request.set(CURLOPT_READDATA, &file);
    request.set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    // When MKD fails, libcurl tries the change of folder once more, which covers a folder another
    // client has just made.
    request.set(CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    return request.perform();
}

FtpResult FtpClient::download(const QString& remotePath, const QString& localFile)
{
    const QString path = encodedPath(remotePath);
    if (path.isEmpty())
        return badPath(remotePath);
    // QSaveFile writes to a temporary file and puts it in place of the local one only at commit().
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("无法写入文件：") + localFile};
    const CompletedAtEnd completed{stage_};
    Request request(target_, path, &progress_);
    request.followStages(&stage_);
    request.set(CURLOPT_WRITEFUNCTION, &writeFile);
    request.set(CURLOPT_WRITEDATA, &file);
    const FtpResult result = request.perform();
    if (!result.ok) {
        file.cancelWriting();
        return result;
    }
    // Also false when an earlier write failed, so a full disk is reported here rather than as
    // success.
    if (!file.commit())
        return {false, QStringLiteral("无法写入文件：") + localFile};
    return result;
}

namespace {

struct SmallFile {
    QByteArray bytes;
    qint64 limit = 0;
};

size_t keepSmall(char* buffer, size_t size, size_t count, void* target)
{
    auto* file = static_cast<SmallFile*>(target);
    const size_t length = size * count;
    // Tested before appending, so no more than the limit is ever held. With a limit of 1000 and
    // 900 bytes held, a block of 200 is refused, while one of 100 just fits.
    if (file->bytes.size() + qint64(length) > file->limit)
        return 0;  // ends the transfer as failed
    file->bytes.append(buffer, qsizetype(length));
    return length;
}

} // namespace

// Sets up a bare handle instead of a Request, which is tied to an FTP target and its login. An
// empty file gives empty bytes, not nullopt.
std::optional<QByteArray> fetchSmallFile(const QUrl& url, qint64 maxBytes, int timeoutMs)
{
    CURL* handle = newHandle();
    if (!handle)
        return std::nullopt;
    const QByteArray address = url.toEncoded();
    SmallFile file{{}, maxBytes};
    curl().easySetopt(handle, CURLOPT_URL, address.constData());
    curl().easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps,file");
    curl().easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Bounds the whole transfer, not just a stall; libcurl takes 0 as no limit.
    curl().easySetopt(handle, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    // Otherwise the page sent with an HTTP error such as 404 would be returned as the file.
    curl().easySetopt(handle, CURLOPT_FAILONERROR, 1L);
    curl().easySetopt(handle, CURLOPT_WRITEFUNCTION, &keepSmall);
    curl().easySetopt(handle, CURLOPT_WRITEDATA, &file);
    const CURLcode code = curl().easyPerform(handle);
    // Cleaned up before the code is looked at, so both ways out release the handle.
    curl().easyCleanup(handle);
    if (code != CURLE_OK)
        return std::nullopt;
    return file.bytes;
}

} // namespace platform
