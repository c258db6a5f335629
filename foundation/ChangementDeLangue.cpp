/*
 * Chooses, refreshes, loads and installs the language module of the process. Config.lng maps
 * locales to module files and may name an update path; a module chosen there is refreshed from
 * that path if there is one, read into a shared handle, offered to the subscribers and installed
 * only if none refuses. The free functions at the end work on one shared object, created on
 * demand. The directory and the update key belong to the process state and should be set before
 * the first load.
 */
#include "foundation/ChangementDeLangue.h"

#include "foundation/ClientHttp.h"
#include "foundation/Hachage.h"
#include "foundation/KXPath.h"
#include "foundation/Trace.h"
#include "foundation/Type_UrlDecomposee.h"
#include "platform/stream/FileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>

namespace orv {

namespace {

// "Config.lng" is a few lines; anything larger is not ours.
constexpr qint64 TailleMaximaleConfigLng = 1 << 20;

// The process-wide state behind the free functions. The directory and the key outlive the shared
// object, which can be dropped and rebuilt.
struct TEtatLangue
{
    HModuleLangue Installe;
    // Empty for the program's own directory, otherwise kept with a final slash so that file names
    // can simply be appended.
    QString Repertoire;
    // While this is empty, SignatureValide refuses every signature, so no downloaded module can
    // replace a file.
    QByteArray CleMiseAJour;
    std::unique_ptr<TChangementDeLangue> Partage;
};

TEtatLangue& Etat()
{
    static TEtatLangue e;
    return e;
}

// The reference lasts only until the shared object is dropped, by OublierModuleDeRessources or by
// the last unsubscription, so it should not be kept. A rebuilt object has no subscribers and reads
// Config.lng again.
TChangementDeLangue& Partage()
{
    if (!Etat().Partage)
        Etat().Partage = std::make_unique<TChangementDeLangue>();
    return *Etat().Partage;
}

void Tracer(TCustomTraceur* ATraceur, const QString& ATexte)
{
    if (ATraceur)
        TracerChaine(ATraceur, ATexte);
}

// The whole of a small file; empty when it is missing, unreadable or too large.
QByteArray LireFichierBorne(const QString& AChemin, qint64 AMaximum)
{
    QFile f(AChemin);
    if (!f.open(QIODevice::ReadOnly) || f.size() > AMaximum)
        return QByteArray();
    // The limit is given again so that a file growing after the size test still cannot exceed it.
    return f.read(AMaximum);
}

// Whether ASignature over AOctets was made by the configured key (SHA-256, or none for keys
// that hash themselves).
bool SignatureValide(const QByteArray& AOctets, const QByteArray& ASignature)
{
    const QByteArray& pem = Etat().CleMiseAJour;
    if (pem.isEmpty() || ASignature.isEmpty())
        return false;
    // The BIO reads the key's bytes in place without copying them, so pem must stay unchanged
    // until it is freed.
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* cle = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!cle) {
        // OpenSSL queues its errors per thread; clearing them keeps a later, unrelated call from
        // finding this one.
        ERR_clear_error();
        return false;
    }
    const int type = EVP_PKEY_get_base_id(cle);
    // Ed25519 and Ed448 do their own hashing, and OpenSSL requires a null digest for them.
    const EVP_MD* md = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Only 1 means a match: a mismatch gives 0 and an error can give a negative value, which would
    // pass as true in a plain test.
    const bool valide = ctx && EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, cle) == 1 &&
                        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(ASignature.constData()),
                                         static_cast<size_t>(ASignature.size()),
                                         reinterpret_cast<const unsigned char*>(AOctets.constData()),
                                         static_cast<size_t>(AOctets.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(cle);
    ERR_clear_error();
    return valide;
}

// A GET of APath on the URL's server; the status and the body.
QByteArray Telecharger(const TypeUrlDecomposee& AUrl, const QString& AChemin, QString& AStatut)
{
    TClientHttp client(nullptr, AUrl.NomServeur, AUrl.PortTcp);
    TRequeteHttp requete(client, QStringLiteral("GET"), AChemin, AUrl.Https);
    const QString authentification = AUrl.AutentificationBasique();
    requete.Executer(QByteArray(), authentification);
    // The body is returned whatever the status, so callers must check AStatut before using it.
    AStatut = requete.StatutReponse();
    return requete.Reponse();
}

} // namespace

HModuleLangue ModuleDeRessourcesCourant()
{
    return Etat().Installe;
}

void DefinirRepertoireModulesLangue(const QString& ARepertoire)
{
    // An empty directory stays empty instead of becoming "/", which would hide the default. A
    // Config.lng already cached by the shared object is not read again after a change.
    Etat().Repertoire = ARepertoire.isEmpty() || ARepertoire.endsWith(u'/') ? ARepertoire : ARepertoire + u'/';
}

QString RepertoireModulesLangue()
{
    return Etat().Repertoire.isEmpty() ? TPath::GetRepertoireProgramme() : Etat().Repertoire;
}

void DefinirCleMiseAJourModules(const QByteArray& AClePubliquePem)
{
    Etat().CleMiseAJour = AClePubliquePem;
}

void OublierModuleDeRessources()
{
    // Holders of the handle keep their module alive, since it is shared; the subscriptions are
    // lost with the shared object.
    Etat().Installe.reset();
    Etat().Partage.reset();
}

TModuleDeRessources::TModuleDeRessources(const QString& ANomFichier, TCustomTraceur* ATraceur)
    : FNomFichier(ANomFichier), FTraceur(ATraceur)
{}

// Reads the file on the first call and then answers from the cached handle. With
// AAppelantProprietaire the cache gives up its reference, so the next call reads the file again.
HModuleLangue TModuleDeRessources::Handle(bool AAppelantProprietaire)
{
    if (!FDernierHandle) {
        const QByteArray octets = LireFichierBorne(FNomFichier, TailleMaximaleModuleLangue);
        // A missing, unreadable or oversized file arrives here as an empty array and fails this
        // test too.
        if (!octets.startsWith(EnteteModuleLangue))
            return nullptr;
        auto donnees = std::make_shared<TDonneesModuleLangue>();
        donnees->NomFichier = FNomFichier;
        donnees->Chaines = QString::fromUtf8(octets.mid(qsizetype(qstrlen(EnteteModuleLangue))));
        FDernierHandle = std::move(donnees);
    }
    HModuleLangue handle = FDernierHandle;
    if (AAppelantProprietaire)
        FDernierHandle.reset();
    return handle;
}

// When the module cannot be loaded, the one already installed stays in place.
void TModuleDeRessources::AttacherATousLesModules()
{
    Tracer(FTraceur, QStringLiteral("Chargement de ") + FNomFichier);
    // The program is our process's one module.
    if (HModuleLangue handle = Handle(true))
        Etat().Installe = std::move(handle);
}

// Compares the local file's MD5 with the server's, and downloads the module and its signature only
// when they differ or cannot be compared. True means the file is current, whether or not it was
// replaced; download errors may also surface as exceptions, which ChargerModuleDeRessources
// catches.
bool TModuleDeRessources::MettreAJour(const QString& ACheminMiseAJour)
{
    const QString fichier = QFileInfo(FNomFichier).fileName();
    // Joined as is, so the update path must bring its own final slash; the local directory is not
    // part of the URL.
    const QString url = ACheminMiseAJour + fichier;
    Tracer(FTraceur, QStringLiteral("Mise à jour de ") + fichier + QStringLiteral(" depuis ") + url);
    TypeUrlDecomposee decomposee;
    decomposee.SetUrlComplete(url);

    bool aJour = false;
    if (QFileInfo::exists(FNomFichier)) {
        QString statut;
        const QByteArray md5 = Telecharger(decomposee, decomposee.ParamUrl + QStringLiteral(".md5"), statut);
        QFile local(FNomFichier);
        // Stays empty when the local file cannot be opened or is too large, which forces a
        // download.
        QString empreinte;
        if (local.open(QIODevice::ReadOnly) && local.size() <= TailleMaximaleModuleLangue) {
            const QByteArray contenu = local.readAll();
            empreinte = EmpreinteMd5VersHexa(CalculerEmpreinteMd5(contenu.constData(), contenu.size()));
        }
        // Surrounding white space and the case of the hex digits are ignored, but the body must
        // hold nothing besides the hash.
        aJour = statut == u"200" && !empreinte.isEmpty() &&
                QString::fromLatin1(md5).trimmed().compare(empreinte, Qt::CaseInsensitive) == 0;
        Tracer(FTraceur, fichier + (aJour ? QStringLiteral(" MD5 OK, pas de MAJ")
                                          : QStringLiteral(" MD5 invalide, mise à jour nécessaire")));
    } else
        Tracer(FTraceur, fichier + QStringLiteral(" MD5 invalide, mise à jour nécessaire"));

    if (!aJour) {
        QString statut;
        const QByteArray module = Telecharger(decomposee, decomposee.ParamUrl, statut);
        if (statut == u"200") {
            // The server's word is not enough: only the key we trust vouches for a module.
            QString statutSignature;
            const QByteArray signature =
                Telecharger(decomposee, decomposee.ParamUrl + QStringLiteral(".sig"), statutSignature);
            if (statutSignature == u"200" && module.startsWith(EnteteModuleLangue) &&
                SignatureValide(module, signature)) {
                RemplacerFichierSurement(FNomFichier, [&](TStream& AFlux) { AFlux.WriteBuffer(module); });
                // Without this a handle cached earlier would keep serving the texts of the
                // replaced file.
                FDernierHandle.reset();
                aJour = true;
            } else
                Tracer(FTraceur, fichier + QStringLiteral(" : signature absente ou invalide, module refusé"));
        }
    }
    Tracer(FTraceur,
           aJour ? fichier + QStringLiteral(" est à jour") : QStringLiteral("Échec de la mise à jour de ") + fichier);
    return aJour;
}

const QString& TChangementDeLangue::ConfigLng()
{
    if (!FConfigLngLu) {
        // Set before reading, so a failed read is not tried again during this object's life.
        FConfigLngLu = true;
        // A missing or unreadable file counts as empty.
        FCacheConfigLng = QString::fromUtf8(
            LireFichierBorne(RepertoireModulesLangue() + QStringLiteral("Config.lng"), TailleMaximaleConfigLng));
    }
    return FCacheConfigLng;
}

// Answers an empty name when Config.lng is empty, but raises an exception when it has content and
// no line suits.
QString TChangementDeLangue::NomModulePourLaLocale(const QString& ALocale, bool AAvecVerifPresenceDll)
{
    const QString& texte = ConfigLng();
    if (texte.isEmpty())
        return QString();
    QString codeLocale, codeLangue;
    if (!ALocale.isEmpty()) {
        // The encoding and the modifier are dropped first: "fr_BE.UTF-8@euro" gives "fr" and "BE",
        // hence the codes "fr-BE" and "fr". A bare "fr" gives the same code twice.
        const QStringList parties = ALocale.section(u'.', 0, 0).section(u'@', 0, 0).split(u'_');
        codeLangue = parties.value(0);
        codeLocale = parties.size() > 1 ? codeLangue + u'-' + parties.value(1) : codeLangue;
    }
    // With an update path a module missing from the disk is still acceptable, because loading it
    // will first try to download it.
    const bool miseAJour = !CheminMiseAJour().isEmpty();
    // The first suitable line wins, not the most precise one: "fr-BE" has to stand before "fr",
    // and "Defaut" after both. Lines must end in CR LF.
    for (const QString& ligne : texte.split(QStringLiteral("\r\n"))) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal < 0)
            continue;
        const QString cle = ligne.left(egal);
        if (cle != codeLocale && cle != codeLangue && cle != u"Defaut")
            continue;
        const QString chemin = RepertoireModulesLangue() + ligne.mid(egal + 1);
        if (!AAvecVerifPresenceDll || QFileInfo::exists(chemin) || miseAJour)
            return chemin;
    }
    throw Exception(ChangementDeLangue_RS_ConfigLngIncorrect());
}

bool TChangementDeLangue::MenuChangementDeLangueAutorise()
{
    // The leading CR LF ties the match to the start of a line, so the entry is not recognised on
    // the first line of the file.
    return ConfigLng().contains(QStringLiteral("\r\nMenuChangementDeLangue=Visible"));
}

QString TChangementDeLangue::CheminMiseAJour()
{
    const QString& texte = ConfigLng();
    static const QString marque = QStringLiteral("\r\nCheminMiseAJour=");
    const qsizetype debut = texte.indexOf(marque);
    if (debut < 0)
        return QString();
    const qsizetype valeur = debut + marque.size();
    const qsizetype fin = texte.indexOf(QStringLiteral("\r\n"), valeur);
    // A value on the last line has no CR LF after it; the length -1 then takes everything up to
    // the end.
    return texte.mid(valeur, fin < 0 ? -1 : fin - valeur);
}

// Subscribers are all asked before anything is installed, so a single refusal leaves the current
// module in place and nobody is told of a change.
bool TChangementDeLangue::ChargerModuleDeRessources(const QString& AFichierRessources, TCustomTraceur* ATraceur)
{
    TModuleDeRessources module(AFichierRessources, ATraceur);
    const QString chemin = CheminMiseAJour();
    if (!chemin.isEmpty()) {
        try {
            // The result is not needed: after a failed update the local file, if there is one, is
            // still loaded below.
            module.MettreAJour(chemin);
        } catch (const std::exception& e) {
            // The module in place serves until a refresh succeeds.
            Tracer(ATraceur, QStringLiteral("Échec de la mise à jour de ") + AFichierRessources +
                                 QStringLiteral(" : ") + QString::fromUtf8(e.what()));
        }
    }
    // The handle stays cached in module, so the installation below uses the very object shown to
    // the subscribers without reading the file again.
    const HModuleLangue handle = module.Handle(false);
    if (!handle)
        return false;
    // A copy: a subscriber may leave while it is asked.
    const std::vector<INotifiableChangementDeLangue*> abonnes = FListeNotifiables;
    for (INotifiableChangementDeLangue* abonne : abonnes)
        if (!abonne->AccepterChangement(handle))
            return false;
    // Installed before the notifications, so a subscriber calling ModuleDeRessourcesCourant from
    // ChangementEffectue already gets the new module.
    module.AttacherATousLesModules();
    for (INotifiableChangementDeLangue* abonne : abonnes)
        abonne->ChangementEffectue(handle);
    return true;
}

bool TChangementDeLangue::ChargerModulePourLaLocale(const QString& ALocale, TCustomTraceur* ATraceur)
{
    const QString nom = NomModulePourLaLocale(ALocale, true);
    // An empty name, from an empty or missing Config.lng, gives false without an exception.
    return !nom.isEmpty() && ChargerModuleDeRessources(nom, ATraceur);
}

// Null and duplicates are ignored. The list does not own its subscribers, so each must unsubscribe
// before it is destroyed.
void TChangementDeLangue::Abonner(INotifiableChangementDeLangue* ANotifiable)
{
    if (ANotifiable &&
        std::find(FListeNotifiables.begin(), FListeNotifiables.end(), ANotifiable) == FListeNotifiables.end())
        FListeNotifiables.push_back(ANotifiable);
}

// The answer tells whether the list is now empty, not whether ANotifiable was in it;
// DesabonnerChangementDeLangue uses it to drop the shared object.
bool TChangementDeLangue::Desabonner(INotifiableChangementDeLangue* ANotifiable)
{
    std::erase(FListeNotifiables, ANotifiable);
    return FListeNotifiables.empty();
}

QString NomModulePourLaLocale(const QString& ALocale, bool AAvecVerifPresenceDll)
{
    return Partage().NomModulePourLaLocale(ALocale, AAvecVerifPresenceDll);
}

bool MenuChangementDeLangueAutorise()
{
    return Partage().MenuChangementDeLangueAutorise();
}

bool ChargerModuleDeRessources(const QString& AFichierRessources, TCustomTraceur* ATraceur)
{
    return Partage().ChargerModuleDeRessources(AFichierRessources, ATraceur);
}

bool ChargerModulePourLaLocale(const QString& ALocale, TCustomTraceur* ATraceur)
{
    return Partage().ChargerModulePourLaLocale(ALocale, ATraceur);
}

void AbonnerChangementDeLangue(INotifiableChangementDeLangue* ANotifiable)
{
    Partage().Abonner(ANotifiable);
}

void DesabonnerChangementDeLangue(INotifiableChangementDeLangue* ANotifiable)
{
    // Tests the pointer instead of calling Partage(), which would create an object just to
    // unsubscribe from it.
    if (Etat().Partage && Etat().Partage->Desabonner(ANotifiable))
        Etat().Partage.reset();
}

QString GetCodeLangue(int ANumeroVersionPays)
{
    static const char* const Codes[] = {"fr", "it", "be", "ch", "ne", "al", "en", "ar"};
    // The number is a zero-based index: 0 gives "fr", 7 gives "ar", while -1 and 8 give an empty
    // string.
    if (ANumeroVersionPays < 0 || ANumeroVersionPays >= int(std::size(Codes)))
        return QString();
    return QString::fromLatin1(Codes[ANumeroVersionPays]);
}

} // namespace orv
