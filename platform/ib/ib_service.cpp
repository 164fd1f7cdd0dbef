// Backup and restore through the server's services manager.
#include "platform/ib/ib_internal.h"

namespace ib {

namespace {

// Writes the tag, a single length byte and then the bytes. Because the length has only one byte,
// values over 255 bytes are refused rather than allowed to wrap. For example, a 6-byte user name
// becomes tag, 6, then the six bytes.
void addSpbString(QByteArray& spb, char tag, const QByteArray& v) {
    if (v.size() > 255)
        throw Error(QStringLiteral("Yedekleme servisine verilen bilgi (dosya yolu) çok uzun."));
    spb += tag;
    spb += char(v.size());
    spb += v;
}

// Request strings carry a two-byte length, low byte first, so the limit here is 65535. For
// example, a 300-byte path is written as tag, 0x2C, 0x01, then the 300 bytes.
void addRequestString(QByteArray& req, char tag, const QByteArray& v) {
    if (v.size() > 65535)
        throw Error(QStringLiteral("Yedekleme servisine verilen bilgi (dosya yolu) çok uzun."));
    req += tag;
    req += char(v.size() & 0xff);
    req += char((v.size() >> 8) & 0xff);
    req += v;
}

// Writes the tag and then the 32-bit value least significant byte first. For example, 0x0102
// becomes 02 01 00 00.
void addRequestInt(QByteArray& req, char tag, quint32 v) {
    req += tag;
    for (int i = 0; i < 4; ++i)
        req += char((v >> (8 * i)) & 0xff);
}

class Service {
public:
    Service(const QString& host, const QString& user, const QString& password) {
        // An empty host attaches to the local service manager; otherwise the name is
        // "host:service_mgr".
        const QByteArray name = host.isEmpty() ? QByteArray("service_mgr") : (host + ":service_mgr").toUtf8();
        QByteArray spb;
        spb += char(isc_spb_version);
        spb += char(isc_spb_current_version);
        // User and password are added only when non-empty, so an empty one is simply left out of
        // the block.
        if (!user.isEmpty()) addSpbString(spb, isc_spb_user_name, user.toUtf8());
        if (!password.isEmpty()) addSpbString(spb, isc_spb_password, password.toUtf8());
        ISC_STATUS_ARRAY st;
        isc_service_attach(st, 0, name.constData(), &h_, short(spb.size()), spb.constData());
        detail::check(st, "isc_service_attach");
    }
    // Detaches only if the attach stored a handle. The detach status is not checked, so a
    // destructor never throws.
    ~Service() {
        if (h_) {
            ISC_STATUS_ARRAY st;
            isc_service_detach(st, &h_);
        }
    }
    // Sends an already built action block. It has to come before readLines, which only reads the
    // output this starts.
    void start(const QByteArray& req) {
        ISC_STATUS_ARRAY st;
        isc_service_start(st, &h_, nullptr, short(req.size()), req.constData());
        detail::check(st, "isc_service_start");
    }
    // Reads the tool's output line by line until it ends. The last line is
    // examined too: gbak reports failures through the status of the query.
    void readLines(const std::function<void(const QString&)>& sink) {
        const char item = isc_info_svc_line;
        for (;;) {
            char buf[2048];
            ISC_STATUS_ARRAY st;
            isc_service_query(st, &h_, nullptr, 0, nullptr, 1, &item, sizeof buf, buf);
            detail::check(st, "isc_service_query");
            const char* p = buf;
            // Every reply has to begin with the line item; anything else is refused as an
            // unreadable answer.
            if (*p++ != isc_info_svc_line)
                throw Error(QStringLiteral("Veritabanı sunucusunun yedekleme cevabı anlaşılamadı."));
            const int len = int(isc_vax_integer(p, 2));
            p += 2;
            // An empty line is not the end if isc_info_truncated follows, so the query is asked
            // again. An empty line without it ends the output.
            if (len == 0) {
                if (*(p) == isc_info_truncated) continue;
                break;
            }
            // With no sink, lines are still read to the end but dropped.
            if (sink) sink(QString::fromUtf8(p, len));
        }
    }

private:
    // Stays zero until isc_service_attach fills it; the destructor relies on that.
    isc_svc_handle h_ = 0;
};

} // namespace

void backupDatabase(const QString& host, const QString& dbPath, const QString& backupFile,
                    const QString& user, const QString& password,
                    const std::function<void(const QString&)>& verboseLine) {
    // The service is attached for this call only and detached when svc leaves scope, including
    // when an error is thrown.
    Service svc(host, user, password);
    QByteArray req;
    req += char(isc_action_svc_backup);
    addRequestString(req, isc_spb_dbname, dbPath.toUtf8());
    addRequestString(req, isc_spb_bkp_file, backupFile.toUtf8());
    req += char(isc_spb_verbose);
    svc.start(req);
    QStringList tail;
    svc.readLines([&](const QString& line) {
        tail << line;
        // Only the last five lines are kept. This bounds memory on long verbose output, and these
        // lines become the error text.
        if (tail.size() > 5) tail.removeFirst();
        if (verboseLine) verboseLine(line);
    });
    // A failed backup still ends its output normally; its last lines carry
    // the error ("gbak: ERROR:..."), which must not pass for success.
    for (const QString& l : tail)
        if (l.contains(QLatin1String("ERROR:"))) throw Error(tail.join('\n'), 0, 0, Error::Origin::Engine);
}

void restoreDatabase(const QString& host, const QString& backupFile, const QString& dbPath,
                     const QString& user, const QString& password, bool replace,
                     const std::function<void(const QString&)>& verboseLine) {
    Service svc(host, user, password);
    QByteArray req;
    req += char(isc_action_svc_restore);
    addRequestString(req, isc_spb_bkp_file, backupFile.toUtf8());
    addRequestString(req, isc_spb_dbname, dbPath.toUtf8());
    // replace selects isc_spb_res_replace, which allows an existing database to be replaced;
    // otherwise isc_spb_res_create is sent.
    addRequestInt(req, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    req += char(isc_spb_verbose);
    svc.start(req);
    QStringList tail;
    svc.readLines([&](const QString& line) {
        tail << line;
        if (tail.size() > 5) tail.removeFirst();
        if (verboseLine) verboseLine(line);
    });
    // Same check as the backup: any "ERROR:" among the last five lines throws an Engine error
    // carrying those lines.
    for (const QString& l : tail)
        if (l.contains(QLatin1String("ERROR:"))) throw Error(tail.join('\n'), 0, 0, Error::Origin::Engine);
}

} // namespace ib
