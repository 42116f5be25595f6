/*
 * Sends one composed message through libcurl's SMTP support in a single blocking call. send first
 * checks the settings and the message, then builds the upload from mail::compose, sets up a
 * libcurl easy handle with required STARTTLS, perform and clean-up. When a log file is set,
 * libcurl's debug callback hands the dialogue to an SmtpLog that lives for this send only. A
 * failure is put into the program's own words for the caller, while libcurl's text goes to the
 * log.
 */
#include "platform/mail/SmtpClient.h"

#include "platform/ini/ReadFile.h"
#include "platform/mail/SmtpLog.h"

#include <QFile>

#include <unistd.h>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

void global_init()
{
    static std::once_flag once;
    // call_once runs the process-wide libcurl set-up once, even when several threads send at the
    // same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The composed message with a read cursor, handed to libcurl as the upload source.
struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

size_t read_upload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t left = static_cast<size_t>(upload->data.size() - upload->offset);
    // Copies at most what libcurl's buffer holds. A 10,000-byte message with a 16,384-byte buffer
    // gives 10,000 on the first call and 0 on the next, which ends the upload.
    const size_t n = std::min(size * count, left);
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += static_cast<qsizetype>(n);
    return n;
}

int log_dialogue(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *log = static_cast<SmtpLog *>(user);
    const QByteArray bytes(data, static_cast<qsizetype>(size));
    // Server replies, client commands and the uploaded message go to the log; every other kind of
    // debug data is dropped. Returning 0 is what libcurl requires of this callback.
    if (type == CURLINFO_HEADER_IN)
        log->record(SmtpLog::Direction::FromServer, bytes);
    else if (type == CURLINFO_HEADER_OUT)
        log->record(SmtpLog::Direction::FromClient, bytes);
    else if (type == CURLINFO_DATA_OUT)
        log->record(SmtpLog::Direction::Data, bytes);
    return 0;
}

// An address literal needs brackets in the URL; a host name is passed as it is.
QString url_for(const SmtpSettings &settings)
{
    const QString host = settings.host.contains(u':') && !settings.host.startsWith(u'[')
                             ? u'[' + settings.host + u']'
                             : settings.host;
    return QStringLiteral("smtp://%1:%2").arg(host).arg(settings.port);
}

QString check_settings(const SmtpSettings &settings)
{
    if (settings.host.trimmed().isEmpty())
        return QStringLiteral("No SMTP server");
    for (QChar c : settings.host)
        if (c.isSpace() || c == u'/' || c == u'@' || c == u'?' || c == u'#' || c.unicode() < 0x20)
            return QStringLiteral("Invalid SMTP server name \"%1\"").arg(settings.host.simplified());
    if (settings.port < 1 || settings.port > 65535)
        return QStringLiteral("Invalid port %1").arg(settings.port);
    // The TLS library reads the file as it is: a pipe in its place would stop the send for good.
    if (!settings.caFile.isEmpty())
        if (const QString why = readfile::problem(settings.caFile); !why.isEmpty())
            return QStringLiteral("The CA file %1 cannot be read (%2).").arg(settings.caFile, why);
    return {};
}

// What failed, in the program's words: libcurl's own text ("Couldn't connect to server", "Login denied") goes to the
// protocol log only.
QString failure_words(CURLcode result, long reply, const SmtpSettings &settings)
{
    const QString server = QStringLiteral("%1, port %2").arg(settings.host).arg(settings.port);
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The mail server %1 was not found (check the SMTP server name)").arg(settings.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Could not connect to the mail server %1: it is not running there or a firewall "
                              "blocks the port").arg(server);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The mail server %1 did not answer in time").arg(server);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server %1 offers no encrypted connection (STARTTLS); the mail was not sent "
                              "unencrypted").arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("The certificate of the mail server %1 could not be verified (see SMTPCAFile)").arg(server);
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The certificate authority file %1 could not be read (SMTPCAFile)").arg(settings.caFile);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("The encrypted connection to the mail server %1 could not be set up (TLS 1.2 or later "
                              "is needed)").arg(server);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The mail server refused the user name or password (SMTP user %1)").arg(settings.user);
    case CURLE_SEND_ERROR:
        // A send error after a reply of 400 or more means the server rejected the envelope;
        // without such a reply it counts as a broken connection.
        if (reply >= 400)
            return QStringLiteral("The mail server %1 refused the sender or a recipient").arg(server);
        [[fallthrough]];
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("The connection to the mail server %1 broke off").arg(server);
    default:
        return QStringLiteral("The mail server %1 did not take the mail").arg(server);
    }
}

// One deleter for both libcurl types; overload resolution chooses the clean-up call by pointer
// type.
struct CurlFree
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

}  // namespace

SmtpClient::SmtpClient(SmtpSettings settings) : settings_(std::move(settings)) {}

bool SmtpClient::setLogFile(const QString &path, QString *error)
{
    // Cleared first, so a failed call leaves logging off.
    logFile_.clear();
    if (path.isEmpty())
        return true;
    // Opening with truncate empties the file now; each send's SmtpLog opens it again in append
    // mode.
    const int fd = open_log_file(path, true, error);
    if (fd < 0)
        return false;
    ::close(fd);
    logFile_ = path;
    return true;
}

bool SmtpClient::send(const MailMessage &message, QString *error)
{
    // Created before the checks, so a refusal is also noted in the log.
    SmtpLog log(logFile_);
    QString problem = check_settings(settings_);
    if (problem.isEmpty())
        problem = mail::check_message(message);
    if (!problem.isEmpty()) {
        log.note(QStringLiteral("ERROR: ") + problem);
        *error = problem;
        return false;
    }

    global_init();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    std::unique_ptr<curl_slist, CurlFree> recipients;
    for (const QString &to : message.recipients)
        recipients.reset(curl_slist_append(recipients.release(), ('<' + to.toUtf8() + '>').constData()));
    Upload upload{mail::compose(message, QDateTime::currentDateTime()), 0};
    // Zero-filled, so a non-empty first byte shows that libcurl wrote a message.
    char curlError[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();

    // libcurl copies string options, so the temporary UTF-8 bytes may end with this statement. The
    // recipient list, the upload and the log are only pointed to and must outlive
    // curl_easy_perform.
    curl_easy_setopt(c, CURLOPT_URL, url_for(settings_).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    // Without signals, libcurl's timeouts do not rely on SIGALRM, which is not usable from a
    // thread other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
    // Never in clear: STARTTLS or no session at all, TLS 1.2 at least, the peer checked unless opted out.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Host check level 2 requires the certificate to name the host; both checks are off only when
    // verifyPeer is false.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, settings_.verifyPeer ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, settings_.verifyPeer ? 2L : 0L);
    if (!settings_.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(settings_.caFile).constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeoutMs));
    if (!settings_.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.toUtf8().constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, ('<' + message.from.toUtf8() + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    if (!logFile_.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);   // feeds the debug function; it prints nothing by itself
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, log_dialogue);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &log);
    }

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK) {
        log.note(QStringLiteral("sent"));
        return true;
    }
    const QString detail = curlError[0] ? QString::fromUtf8(curlError) : QString::fromUtf8(curl_easy_strerror(result));
    long reply = 0;
    // The last reply code from the server, 0 when none arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    *error = failure_words(result, reply, settings_);
    if (reply >= 400)
        *error += QStringLiteral(" (server reply %1)").arg(reply);
    // libcurl's own text appears only in the log, in brackets after the message given to the
    // caller.
    log.note(QStringLiteral("ERROR: ") + *error + QStringLiteral(" [") + detail + u']');
    return false;
}
