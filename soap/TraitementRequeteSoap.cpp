#include "soap/TraitementRequeteSoap.h"

#include "soap/CodecSoap.h"
#include "soap/TraceEnveloppeSoap.h"

#include "http/SuiviConnexionHttp.h"
#include "http/UtilitaireConnexionHttp.h"
#include "platform/rtl/ArenesAllocateur.h"
#include "platform/rtl/RestitutionMemoire.h"
#include "platform/text/Format.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

QString EchapperFaute(const QString& ATexte)
{
    QString r;
    r.reserve(ATexte.size());
    for (const QChar c : ATexte) {
        if (c == u'&')
            r += u"&amp;"_s;
        else if (c == u'<')
            r += u"&lt;"_s;
        else if (c == u'>')
            r += u"&gt;"_s;
        else
            r += c;
    }
    return r;
}

// The action parameter of a SOAP 1.2 content type: action="..." (or unquoted, up to the next
// parameter).
QString ActionDuTypeContenu(const QString& ATypeContenu)
{
    const qsizetype debut = ATypeContenu.indexOf(u"action=\""_s);
    if (debut >= 0) {
        const qsizetype fin = ATypeContenu.indexOf(u'"', debut + 8);
        if (fin >= 0)
            return ATypeContenu.mid(debut + 8, fin - debut - 8);
        return QString();
    }
    const qsizetype nu = ATypeContenu.indexOf(u"action="_s);
    if (nu >= 0) {
        const qsizetype fin = ATypeContenu.indexOf(u';', nu);
        return ATypeContenu.mid(nu + 7, fin < 0 ? -1 : fin - nu - 7).trimmed();
    }
    return QString();
}

// The envelopes of the reads off the loop whose documents are alive, in bytes, and how many:
// from the start of their parse to the end of their freeing, whatever handler started them.
std::atomic<std::size_t> GOctetsLecturesHorsBoucle{0};
std::atomic<std::size_t> GLecturesHorsBoucle{0};
// Reads off the loop started so far: a trim asked at the last one's end waits for a quiet while.
std::atomic<uint64_t> GLecturesCommencees{0};
constexpr std::chrono::seconds DelaiRestitutionLectures{1};

// The read that waits for room in the bound, on the loop only.
struct TReserveLecture
{
    const void* Traitement;
    uint32_t Numero;
    std::chrono::steady_clock::time_point Vue; // its exchange's last tick
};
std::optional<TReserveLecture> GReserveLecture;

} // namespace

// A read off the loop's part of the bound, given back once its document is freed, whoever
// frees it (the handler's end included).
struct TTraitementRequeteSoap::TJetonLecture
{
    explicit TJetonLecture(std::size_t AOctets) : Octets(AOctets)
    {
        GOctetsLecturesHorsBoucle += Octets;
        ++GLecturesHorsBoucle;
        ++GLecturesCommencees;
    }
    TJetonLecture(const TJetonLecture&) = delete;
    TJetonLecture& operator=(const TJetonLecture&) = delete;
    // Once the reads off the loop have stopped for a while, the allocator gives back what they
    // took: the workers' arenas keep freed memory for their threads otherwise, hundreds of
    // megabytes after a few large envelopes. Not at each read's end: the trim walks every arena,
    // holding its lock, and hands back every free page; the next envelope waited for it and
    // touched those pages again (a tenth of the large envelopes' rate from one sender). The
    // trim thread trims once more a while after: the envelopes' bodies and their copies, freed
    // once their answers are written, after this, go back then.
    ~TJetonLecture()
    {
        GOctetsLecturesHorsBoucle -= Octets;
        if (--GLecturesHorsBoucle != 0)
            return;
        const uint64_t vues = GLecturesCommencees.load();
        auto* application = QCoreApplication::instance();
        if (!application) {
            TRestitutionMemoire::Instance().Demander();
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [vues] {
                QTimer::singleShot(DelaiRestitutionLectures, QCoreApplication::instance(), [vues] {
                    if (GLecturesHorsBoucle.load() == 0 && GLecturesCommencees.load() == vues)
                        TRestitutionMemoire::Instance().Demander();
                });
            },
            Qt::QueuedConnection);
    }
    const std::size_t Octets;
};

namespace {

// A document of a few megabytes takes tens of milliseconds to free: a worker does it.
void LibererHorsBoucle(std::unique_ptr<TLectureSoap> ALecture,
                       std::unique_ptr<TTraitementRequeteSoap::TJetonLecture> AJeton)
{
    QThreadPool::globalInstance()->start([lecture = ALecture.release(), jeton = AJeton.release()] {
        delete lecture;
        delete jeton;
    });
}

bool EstHoteValide(const QString& AHote)
{
    if (AHote.isEmpty() || AHote.size() > 255)
        return false;
    for (const QChar c : AHote) {
        const char16_t u = c.unicode();
        const bool permis = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                            u == u'.' || u == u'-' || u == u':' || u == u'[' || u == u']' || u == u'_';
        if (!permis)
            return false;
    }
    return true;
}

} // namespace

std::size_t TTraitementRequeteSoap::LecturesHorsBoucleMax()
{
    return std::size_t(std::max(2, QThreadPool::globalInstance()->maxThreadCount()));
}

std::size_t TTraitementRequeteSoap::OctetsLecturesHorsBoucle()
{
    return GOctetsLecturesHorsBoucle.load();
}

TTraitementRequeteSoap::TLectureEnCours::TLectureEnCours(std::size_t AOctets)
    : Jeton(std::make_unique<TJetonLecture>(AOctets))
{}

TTraitementRequeteSoap::TLectureEnCours::~TLectureEnCours() = default;

void TTraitementRequeteSoap::TLectures::LibererOrphelines(std::optional<uint32_t> AGardee)
{
    // Reads left behind by an exchange that no longer comes back for them (refused on a later
    // tick, dropped by its client, or with a stopped server) go soon after they finish: a client
    // that sends large envelopes and leaves must not pile parsed documents up.
    const auto maintenant = std::chrono::steady_clock::now();
    for (auto l = Table.begin(); l != Table.end();) {
        TLectureEnCours& enCours = *l->second;
        if (l->first != AGardee && enCours.Finie.load(std::memory_order_acquire)) {
            if (!enCours.VueFinie)
                enCours.VueFinie = maintenant;
            if (maintenant - *enCours.VueFinie >= DelaiOrpheline) {
                LibererHorsBoucle(std::move(enCours.Lecture), std::move(enCours.Jeton));
                l = Table.erase(l);
                continue;
            }
        }
        ++l;
    }
}

void TTraitementRequeteSoap::AttendreOrphelines(const std::weak_ptr<TLectures>& ALectures)
{
    const auto lectures = ALectures.lock();
    if (!lectures)
        return;
    lectures->LibererOrphelines(std::nullopt);
    QTimer::singleShot(lectures->DelaiOrpheline + std::chrono::milliseconds(1), QCoreApplication::instance(),
                       [ALectures] {
                           if (const auto l = ALectures.lock())
                               l->LibererOrphelines(std::nullopt);
                       });
}

QString TTraitementRequeteSoap::TexteFaute(const QString& AMessage)
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           u"<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" >\r\n"
           u"  <soapenv:Body>\r\n"
           u"    <soapenv:Fault>\r\n"
           u"      <faultcode>soapenv:Server</faultcode>\r\n"
           u"      <faultstring>"_s +
           EchapperFaute(AMessage) +
           u"</faultstring>\r\n"
           u"    </soapenv:Fault>\r\n"
           u"  </soapenv:Body>\r\n"
           u"</soapenv:Envelope>"_s;
}

void TTraitementRequeteSoap::ComposerReponse(IConnexionHttp& AConnexion)
{
    // The version is the request's own: a SOAP 1.2 client does not make the next 1.1 client
    // get 1.2 answers.
    bool soap12 = false;
    try {
        QString action = AConnexion.GetEnteteRequeteNomme(u"SOAPAction"_s).trimmed();
        if (action.isEmpty()) {
            soap12 = true;
            action = ActionDuTypeContenu(AConnexion.GetEnteteRequete(EntetesRequeteHttp::ContentType));
        }
        std::unique_ptr<TLectureSoap> lecture;
        // Set for a read off the loop: its part of their bound.
        std::unique_ptr<TJetonLecture> jeton;
        const uint32_t numero = AConnexion.GetNumero();
        FLectures->LibererOrphelines(numero);
        auto& lectures = FLectures->Table;
        if (const auto it = lectures.find(numero); it != lectures.end()) {
            if (!it->second->Finie.load(std::memory_order_acquire))
                return; // still deferred: the next tick asks again
            lecture = std::move(it->second->Lecture);
            jeton = std::move(it->second->Jeton);
            lectures.erase(it);
            AConnexion.SetReponseDifferee(false);
        } else if (AConnexion.GetCorpsRequete().size() > TailleLectureHorsBoucle) {
            // Each read holds a copy of its envelope, then its document, several times that size:
            // as many at once as the workers can parse and as the bound of their envelopes
            // allows (one at least), the others wait their turn deferred, rather than queue
            // without end behind a client that sends faster than they parse.
            const auto octets = std::size_t(AConnexion.GetCorpsRequete().size());
            const std::size_t tenus = GOctetsLecturesHorsBoucle.load();
            const bool place = GLecturesHorsBoucle.load() == 0 || tenus + octets <= OctetsLecturesHorsBoucleMax();
            // The first envelope that waits for room keeps it: smaller ones that would still fit
            // wait behind it, so that a stream of them cannot hold a large one back for ever. A
            // place its exchange no longer comes back for is given up after a second.
            auto& reserve = GReserveLecture;
            const auto maintenant = std::chrono::steady_clock::now();
            if (reserve && maintenant - reserve->Vue > std::chrono::seconds(1))
                reserve.reset();
            const bool moi = reserve && reserve->Traitement == this && reserve->Numero == numero;
            if (lectures.size() >= LecturesHorsBoucleMax() || !place || (reserve && !moi)) {
                if (moi || (!reserve && !place))
                    reserve = TReserveLecture{this, numero, maintenant};
                AConnexion.SetReponseDifferee(true);
                return;
            }
            if (moi)
                reserve.reset();
            auto enCours = std::make_shared<TLectureEnCours>(octets);
            lectures[numero] = enCours;
            // The caller's checks are answered here, where his acting user is known: the worker
            // refuses his call from the envelope's start, before its values are parsed.
            QThreadPool::globalInstance()->start(
                [enCours, corps = AConnexion.GetCorpsRequete(), limites = FInvocateurSoap->Limites(),
                 controle = FInvocateurSoap->ControlePrealable(action), table = std::weak_ptr<TLectures>(FLectures)] {
                    // The document fills this worker's arena, whose end the trim after the reads
                    // gives back (the arena keeps it for the next document until then).
                    MarquerAreneDuThread();
                    enCours->Lecture = TInvocateurSoap::Lire(corps, limites, &controle);
                    enCours->Finie.store(true, std::memory_order_release);
                    // Its exchange may never come back, nor anyone else: the loop looks for it then.
                    if (auto* application = QCoreApplication::instance())
                        QMetaObject::invokeMethod(
                            application, [table] { AttendreOrphelines(table); }, Qt::QueuedConnection);
                });
            AConnexion.SetReponseDifferee(true);
            return;
        } else {
            const TControleAvantLectureSoap controle = FInvocateurSoap->ControleSurLaBoucle(action);
            lecture = TInvocateurSoap::Lire(AConnexion.GetCorpsRequete(), FInvocateurSoap->Limites(), &controle);
        }
        // The traces write the body from this read, which the trace holds until the body is
        // traced, in the same tick; then it goes, with its part of the reads' bound, on a worker
        // when it was read off the loop.
        const int64_t taille = AConnexion.GetCorpsRequete().size();
        const auto part = std::make_shared<std::unique_ptr<TJetonLecture>>(std::move(jeton));
        const std::shared_ptr<const TLectureSoap> lue(lecture.release(), [part](const TLectureSoap* ALecture) {
            std::unique_ptr<TLectureSoap> l(const_cast<TLectureSoap*>(ALecture));
            if (*part)
                LibererHorsBoucle(std::move(l), std::move(*part));
        });
        AConnexion.GetSuivi().CorpsPourTrace = [lue, taille] { return TraceEnveloppeSoap(*lue, taille); };
        AvantInvocationSoap(AConnexion, action);
        QByteArray reponse;
        TypeCodeFauteSoap code = TypeCodeFauteSoap::CFS_Serveur;
        TypeVersionSoap version = TypeVersionSoap::VS_11;
        // A fault is no success: clients that look at the status alone must see the failure.
        if (FInvocateurSoap->Invoquer(action, *lue, reponse, soap12 ? TypeVersionSoap::VS_12 : TypeVersionSoap::VS_11,
                                      &code, &version)) {
            const int statut = TInvocateurSoap::StatutHttpFaute(version, code);
            AConnexion.SetStatutEtRaison(statut, TUtilitaireConnexionHttp::DescriptionStatut(statut));
        }
        AConnexion.SetTexteReponse(QString::fromUtf8(reponse));
        AConnexion.SetCharset(u"UTF-8"_s);
    } catch (const Exception& E) {
        AConnexion.SetTexteReponse(TexteFaute(E.Message()));
        AConnexion.SetCharset(u"UTF-8"_s);
        AConnexion.SetStatutEtRaison(500, TUtilitaireConnexionHttp::DescriptionStatut(500));
    }
    AConnexion.SetTypeContenu(soap12 ? u"application/soap+xml"_s : u"text/xml"_s);
    AConnexion.SetConnection(u"close"_s);
    AConnexion.SetProxyConnection(u"close"_s);
}

void TTraitementRequeteSoap::VerifierEtComposerReponse(IConnexionHttp& AConnexion)
{
    // Until the envelope is read nobody knows where its secrets stand: a body refused before its
    // read, or that failed on the way, is traced by its size only.
    AConnexion.GetSuivi().CorpsPourTrace = [taille = int64_t(AConnexion.GetCorpsRequete().size())] {
        return Format(TraceEnveloppeSoap_RS_CorpsIlisible_D(), {taille});
    };
    TTraitementRequeteHttp::VerifierEtComposerReponse(AConnexion);
}

bool TTraitementRequeteSoapAdmin::Verifier(IConnexionHttp& AClient)
{
    if (!TTraitementRequeteSoap::Verifier(AClient))
        return false;
    if (!FAuthentificationRequise)
        return true;
    const QString valeur = AClient.GetEnteteRequete(EntetesRequeteHttp::Authorization).trimmed();
    if (valeur.isEmpty()) {
        AClient.RepondreNonAutorise(TraitementRequeteSoap_RS_RealmBasic());
        return false;
    }
    // Without a verifier nobody passes: a missing user table must not open the service.
    bool accepte = false;
    if (FVerificateur && valeur.startsWith(u"Basic "_s)) {
        const auto decode =
            QByteArray::fromBase64Encoding(valeur.mid(6).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decode) {
            const QString paire = QString::fromUtf8(*decode);
            const qsizetype deuxPoints = paire.indexOf(u':');
            if (deuxPoints > 0)
                accepte = FVerificateur(paire.left(deuxPoints), paire.mid(deuxPoints + 1));
        }
    }
    if (!accepte)
        AClient.RepondreInterdit();
    return accepte;
}

void TTraitementRequeteHttpAvecReponsePrechargee::ComposerReponse(IConnexionHttp& AConnexion)
{
    AConnexion.SetTexteReponse(FReponse);
}

QString TTraitementRequeteWsdl::HoteRequete(IConnexionHttp& AConnexion)
{
    const QString hote = AConnexion.GetEnteteRequete(EntetesRequeteHttp::Host).trimmed();
    if (EstHoteValide(hote))
        return hote;
    QString local = AConnexion.GetAdresseIPLocale();
    if (local.contains(u':'))
        local = u'[' + local + u']';
    return local + u':' + AConnexion.GetPortLocal();
}

void TTraitementRequeteWsdl::ComposerReponse(IConnexionHttp& AConnexion)
{
    TTraitementRequeteHttpAvecReponsePrechargee::ComposerReponse(AConnexion);
    QString texte = AConnexion.GetTexteReponse();
    texte.replace(u"{RequestHost}"_s, HoteRequete(AConnexion));
    AConnexion.SetTexteReponse(texte);
    AConnexion.SetTypeContenu(u"text/xml"_s);
    AConnexion.SetCharset(u"utf-8"_s);
    AConnexion.SetConnection(u"close"_s);
    AConnexion.SetProxyConnection(u"close"_s);
}

} // namespace orv
