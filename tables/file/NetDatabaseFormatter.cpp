/*
 * Reads, writes and maps a database file made of a file header, a base header for some classes, a
 * PARAM section, DATA sections and then CMD sections. Each section starts with its marker and
 * carries a four-byte size ahead of its content, which lets a reader check it or step over it.
 * LireEnteteFichier has to run first, because it resets the table count that EstSectionDonnee
 * compares with the header once no DATA marker is left. ConstruireSquelette walks the same layout
 * while recording positions only, and EcrireSquelette copies the chosen pieces from that map to
 * another stream. FConstructeur, set just for the time of that walk, switches LireEnteteFichier
 * from loading to mapping.
 */
#include "tables/file/NetDatabaseFormatter.h"

#include "foundation/TraceSimple.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "serialisation/Erreur.h"
#include "tables/file/CommandeModification.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetDonnee.h"
#include "tables/file/NetException.h"
#include "tables/memory/BaseXi.h"

#include <QScopeGuard>
#include <QSet>
#include <limits>

namespace orv {

namespace {

[[noreturn]] void LeverEcriture()
{
    throw EExceptionEcritureFichier(ResultatErreur(SysUtils_RS_ErreurEcritureFlux()));
}

// The signature, the presence of a base header and the command format all belong to the
// formatter's class and are looked up here. A nil class, or one without such a table, raises a
// cast error and never yields a null table.
const TNetDatabaseFormatter::TableClasse& TableBaseDe(TClass AClasse)
{
    const auto* table = AClasse ? AClasse->TableDe<TNetDatabaseFormatter::TableClasse>() : nullptr;
    if (table == nullptr)
        throw EInvalidCast(SysUtils_RS_TranstypageIncorrect());
    return *table;
}

} // namespace

TNetDatabaseFormatter::TNetDatabaseFormatter(IFichierNetBase* AFichier, const TEncoding* AEncodageFichier)
    : TNetFormatter(AFichier, AEncodageFichier)
{}

TNetDatabaseFormatter::TNetDatabaseFormatter(IFormatter* AFormateur) : TNetFormatter(AFormateur) {}

uint16_t TNetDatabaseFormatter::SignatureDe(TClass AClasse)
{
    return TableBaseDe(AClasse).Signature();
}

bool TNetDatabaseFormatter::AvecEnteteBaseDe(TClass AClasse)
{
    return TableBaseDe(AClasse).AvecEnteteBase();
}

TypeClasseFormatSerialisation TNetDatabaseFormatter::FormatCommandesDe(TClass AClasse)
{
    return TableBaseDe(AClasse).FormatCommandes();
}

// Empty when no file stands behind the formatter, so the error messages can still be built.
QString TNetDatabaseFormatter::NomFichier() const
{
    IFichierNetBase* fichier = GetFichier();
    return fichier ? fichier->GetNomFichier() : QString();
}

// Null without a file, so each caller tests the result before using it.
TNetBase* TNetDatabaseFormatter::BaseDuFichier() const
{
    IFichierNetBase* fichier = GetFichier();
    return fichier ? fichier->GetBase() : nullptr;
}

void TNetDatabaseFormatter::LireEnteteFichier(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    FNombreNetDonneesLues = 0;
    // Always raises. The code after a call to it relies on that and does not test again.
    auto echec = [&](const QString& ADetail = QString()) {
        Ref<IErreur> erreur(
            CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_LireEnteteErreurChargement(), {NomFichier()})));
        if (!ADetail.isEmpty())
            erreur->AjouterSousResultat(ResultatErreur(ADetail).get());
        throw EExceptionLectureStream(Ref<IResultat>(erreur));
    };
    // Raw blocks, each known to be there before it is read.
    TStream* flux = GetFlux();
    auto lire = [&](void* ADestination, int32_t ATaille) {
        if (flux->Restant() < ATaille || flux->Read(ADestination, ATaille) != ATaille)
            echec();
    };
    // Both headers are cleared first, because an older version fills only part of the base header
    // and the other fields must not keep values from an earlier read.
    FEnteteFichier = TypeEnteteNetFichier();
    FEnteteBase = TypeEnteteNetBase();
    lire(&FEnteteFichier, int32_t(sizeof(FEnteteFichier)));
    const bool avecEnteteBase = AvecEnteteBaseDe(ClassType());
    if (avecEnteteBase) {
        // A 1.0 file holds only the four-byte table count here, and a 1.1 file adds the
        // identifier. Other versions, among them the 1.2 that EcrireEnteteFichier writes, hold the
        // whole structure.
        const bool version10 = FEnteteFichier.VersionFichier == 1 && FEnteteFichier.SousVersionFichier == 0;
        const bool version11 = FEnteteFichier.VersionFichier == 1 && FEnteteFichier.SousVersionFichier == 1;
        if (version10 || version11) {
            lire(&FEnteteBase.NombreNetDonnees, 4);
            if (version11)
                lire(&FEnteteBase.IdentifiantBase, int32_t(sizeof(FEnteteBase.IdentifiantBase)));
        } else {
            lire(&FEnteteBase, int32_t(sizeof(FEnteteBase)));
        }
        // A longer identifier is damage; only the files of version 1.1 may fill the field, and
        // they are cut to the identifier's length.
        const int longueur = FEnteteBase.IdentifiantBase.FLongueur;
        const int longueurMax =
            version11 ? FEnteteBase.IdentifiantBase.Capacite : TypeEnteteNetBase::LongueurMaxIdentifiant;
        if (longueur > longueurMax)
            echec(Format(NetDatabaseFormatter_RS_IdentifiantTropLong(), {longueur, longueurMax}));
        if (longueur > TypeEnteteNetBase::LongueurMaxIdentifiant)
            FEnteteBase.IdentifiantBase.FLongueur = TypeEnteteNetBase::LongueurMaxIdentifiant;
    }
    // A skeleton is a map of the file alone: the base is left as it is.
    TNetBase* base = FConstructeur ? nullptr : BaseDuFichier();
    if (FConstructeur)
        FConstructeur->GererEnteteFichier(FEnteteFichier, avecEnteteBase, FEnteteBase);
    if (base) {
        if (avecEnteteBase) {
            base->SetIdentifiant(QString(FEnteteBase.IdentifiantBase));
            base->SetDrapeauxEntete(uint32_t(FEnteteBase.Flags));
        }
        base->SetVersion(TypeVersion(FEnteteFichier.VersionBase), true);
        if (base->ContientEtat(EtatNetBase_LectureFlux))
            base->PreparerBaseVide();
    }
    // Taken before the marker, so that a skeleton element covers the whole section. The marker
    // takes 4 + 5 bytes and the size 4 more, which makes the content start 13 bytes further on.
    const int64_t debutParametres = flux->GetPosition();
    if (!EstSection(QStringLiteral("PARAM")))
        echec();
    int32_t taille = 0;
    lire(&taille, 4);
    // Checked before the content is touched: a negative size, or one beyond the end of the stream,
    // can only come from damage.
    if (taille < 0 || taille > flux->Restant())
        echec(Format(NetDatabaseFormatter_RS_TailleParametres(), {taille, flux->Restant()}));
    const int64_t debut = flux->GetPosition();
    if (FConstructeur)
        FConstructeur->GererParametresBase(this, debutParametres, debut - debutParametres, taille);
    else if (IFichierNetBase* fichier = GetFichier())
        fichier->LireParametresBase(this, AErreur);
    // The content must have been consumed to the byte, whether it was skipped for a skeleton or
    // read by the file. With neither a skeleton nor a file nothing is consumed, and only an empty
    // section passes.
    if (flux->GetPosition() - debut != taille)
        echec();
}

// On true the marker has been consumed and the stream stands at the table's name, where
// LireNetDonnee starts.
bool TNetDatabaseFormatter::EstSectionDonnee()
{
    if (EstSection(QStringLiteral("DATA")))
        return true;
    // Reached when the DATA sections are over. If the header announces 12 tables and 11 were
    // counted, the file is refused even though each section was sound by itself.
    if (AvecEnteteBaseDe(ClassType()) && FEnteteBase.NombreNetDonnees != FNombreNetDonneesLues)
        throw EExceptionLectureStream(ResultatErreur(NetDatabaseFormatter_RS_NombreTablesDifferent()));
    return false;
}

// Call it just after EstSectionDonnee has answered true. Damage to the structure raises, while an
// unknown table or a failed deserialisation is reported in AErreur and lets the reading go on with
// the next section.
void TNetDatabaseFormatter::LireNetDonnee(TCustomNetDonnee*& ADonnee, Ref<IErreur>& AErreur)
{
    ADonnee = nullptr;
    AErreur = nullptr;
    TStream* flux = GetFlux();
    TypeEnteteNetDonnee entete;
    // A reference to the field filled just below, so the later messages show the name that was
    // read.
    const QString& nom = entete.NomDonnee;
    int32_t taille = 0;
    if (!TransfertComplet([&] { return ReadString(entete.NomDonnee); }) ||
        !TransfertComplet([&] { return ReadString(entete.NomDeLaClasse); }) ||
        !TransfertComplet([&] { return ReadLongInt(taille); }))
        throw EExceptionLectureStream(
            ResultatErreur(Format(NetDatabaseFormatter_RS_SectionDonneeIncomplete(), {NomFichier()})));
    // Counted before the table is looked up: one that the base does not know still belongs to the
    // number announced in the header.
    ++FNombreNetDonneesLues;
    // Nothing is passed over nor read for bytes that are not there.
    if (taille < 0 || taille > flux->Restant())
        throw EExceptionLectureStream(ResultatErreur(
            Format(NetDatabaseFormatter_RS_TailleNetDonneeIncorrecte(), {nom, taille, flux->Restant()})));
    const int64_t debut = flux->GetPosition();
    TNetBase* base = BaseDuFichier();
    TCustomNetDonnee* donnee = base ? base->GetNetDonneeParNom(nom) : nullptr;
    if (donnee == nullptr) {
        // The size is enough to step over a table that nobody can load, and the next marker is
        // then found in its place.
        flux->Seek(taille, TSeekOrigin::soCurrent);
        AErreur = Ref<IErreur>(CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_NetDonneeInconnue(), {nom})));
    } else {
        try {
            TFSTout::Classe()->LireObjet(donnee, this);
        } catch (const EExceptionDeserializationNetDonnee& E) {
            AErreur = Supports<IErreur>(ResultatDeException(E).get());
        }
        // Handed back even when AErreur is set, so a caller must look at both. ADonnee stays null
        // only for an unknown table.
        ADonnee = donnee;
    }
    // Also applies after a deserialisation failure: the error remains a mere report only if the
    // section was consumed to its end, as the next marker could not be found otherwise.
    if (flux->GetPosition() - debut != taille)
        throw EExceptionLectureStream(
            ResultatErreur(Format(NetDatabaseFormatter_RS_TailleNetDonneeDifferente(), {nom})));
}

void TNetDatabaseFormatter::EcrireEnteteFichier(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TNetBase* base = BaseDuFichier();
    FEnteteFichier = TypeEnteteNetFichier();
    FEnteteFichier.Signature = SignatureDe(ClassType());
    // This version makes LireEnteteFichier read the base header as one whole structure, so the
    // number and the layout written below have to change together.
    FEnteteFichier.VersionFichier = 1;
    FEnteteFichier.SousVersionFichier = 2;
    FEnteteFichier.VersionBase = TypeNetVersion(base ? base->GetVersionApplication() : TypeVersion());
    if (!TransfertComplet([&] { return WriteBuffer(&FEnteteFichier, int32_t(sizeof(FEnteteFichier))); }))
        LeverEcriture();
    if (AvecEnteteBaseDe(ClassType())) {
        FEnteteBase = TypeEnteteNetBase();
        if (base) {
            // This many DATA sections must follow, or EstSectionDonnee will refuse the file when
            // it is read back.
            FEnteteBase.NombreNetDonnees = base->NombreNetDonnees();
            FEnteteBase.Flags = int32_t(base->GetDrapeauxEntete());
            // Cut to the length that the reader accepts for this version: a longer identifier
            // would make the file unreadable.
            FEnteteBase.IdentifiantBase = base->GetIdentifiant().left(TypeEnteteNetBase::LongueurMaxIdentifiant);
        }
        if (!TransfertComplet([&] { return WriteBuffer(&FEnteteBase, int32_t(sizeof(FEnteteBase))); }))
            LeverEcriture();
    }
    if (!TransfertComplet([&] { return WriteString(QStringLiteral("PARAM")); }))
        LeverEcriture();
    EcrireAvecTaille([&] {
        if (IFichierNetBase* fichier = GetFichier())
            fichier->EcrireParametresBase(this, AErreur);
    });
}

void TNetDatabaseFormatter::EcrireNetDonnee(TCustomNetDonnee* ADonnee, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    EcrireNomsNetDonnee(ADonnee);
    EcrireAvecTaille([&] {
        // Caught inside the sized block, so the section still receives its real size and a reader
        // can step over what was written. Other exceptions go through EcrireAvecTaille to the
        // caller.
        try {
            TFSTout::Classe()->EcrireObjet(ADonnee, this);
        } catch (const EExceptionSerializationNetDonnee& E) {
            AErreur = Supports<IErreur>(ResultatDeException(E).get());
        }
    });
}

void TNetDatabaseFormatter::EcrireNomsNetDonnee(TCustomNetDonnee* ADonnee)
{
    // The marker is what EstSectionDonnee looks for, and the name and class follow in the order in
    // which LireNetDonnee reads them.
    for (const QString& texte : {QStringLiteral("DATA"), ADonnee->GetNom(), ADonnee->ClassName()})
        if (!TransfertComplet([&] { return WriteString(texte); }))
            LeverEcriture();
}

// For content that the caller writes itself between this call and FermerNetDonnee. The position
// returned is that of the provisional size and must be given back unchanged, with the stream
// standing at the end of the content.
int64_t TNetDatabaseFormatter::OuvrirNetDonnee(TCustomNetDonnee* ADonnee)
{
    EcrireNomsNetDonnee(ADonnee);
    const int64_t position = GetFlux()->GetPosition();
    if (!TransfertComplet([&] { return WriteLongInt(0); }))
        LeverEcriture();
    return position;
}

void TNetDatabaseFormatter::FermerNetDonnee(int64_t APositionTaille)
{
    EcrireTailleA(APositionTaille);
}

// Peeks at the header from the start of the stream, without needing LireEnteteFichier. Returns 1
// on success and -1 for a stream that is too short or fails to be read. AGenre is assigned only on
// success, so a caller must not use it after -1.
int32_t TNetDatabaseFormatter::LireVersionFichier(TypeVersion& AVersion, uint8_t& AGenre)
{
    AVersion = {};
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    // Puts the stream back on each way out, the early returns included, so the peek can be made in
    // the middle of another read.
    auto retour = qScopeGuard([&] { flux->SetPosition(position); });
    try {
        TypeEnteteNetFichier entete;
        if (flux->GetSize() < int64_t(sizeof(entete)))
            return -1;
        flux->SetPosition(0);
        if (flux->Read(&entete, int32_t(sizeof(entete))) != int32_t(sizeof(entete)))
            return -1;
        // The kind comes from the formatter's class and not from the bytes of the file.
        AGenre = GenreBaseDe(ClassType());
        AVersion = TypeVersion(entete.VersionBase);
        return 1;
    } catch (const std::exception&) {
        AVersion = {};
        return -1;
    }
}

// A command that has an alias is written under the alias's meta information, and LireMetaInfo
// makes the opposite replacement. Changing one without the other would break the round trip.
int32_t TNetDatabaseFormatter::EcrireMetaInfo(IMetaInfo* AMetaInfo)
{
    if (Ref<IAvecAliasCommande> avecAlias = Supports<IAvecAliasCommande>(AMetaInfo))
        if (Ref<IMetaInfo> alias = avecAlias->GetAlias())
            return TNetFormatter::EcrireMetaInfo(alias.get());
    return TNetFormatter::EcrireMetaInfo(AMetaInfo);
}

int32_t TNetDatabaseFormatter::LireMetaInfo(Ref<IMetaInfo>& AMetaInfo)
{
    const int32_t resultat = TNetFormatter::LireMetaInfo(AMetaInfo);
    // Replaces the alias just read with the command it stands for. An alias that gives no command
    // is returned as it was read.
    if (Ref<IAliasCommande> alias = Supports<IAliasCommande>(AMetaInfo))
        if (Ref<IMetaInfo> commande = alias->GetMetaInfoCommande())
            AMetaInfo = commande;
    return resultat;
}

// Tests for a marker, stored as a four-byte length followed by its UTF-8 bytes. On a match the
// stream stays just after it. A search for CMD that meets DATA stops at the length, 4 against 3,
// without reading the text.
bool TNetDatabaseFormatter::EstSection(const QString& AMarqueur)
{
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    const QByteArray attendu = AMarqueur.toUtf8();
    {
        // Where the sections end, the stream may hold a few bytes or none: looking for a name
        // must not raise there.
        TSondeFormateur sonde(this);
        // The length first: a long string is not read for nothing.
        int32_t taille = 0;
        if (LireOctets(&taille, 4) == 4 && taille == attendu.size()) {
            QByteArray lu(taille, Qt::Uninitialized);
            if (LireOctets(lu.data(), taille) == taille && lu == attendu)
                return true;
        }
    }
    // A miss costs nothing: the same bytes can then be tested against another marker, as happens
    // when the DATA sections give way to the CMD ones.
    flux->SetPosition(position);
    return false;
}

bool TNetDatabaseFormatter::EstSectionCommande()
{
    return EstSection(QStringLiteral("CMD"));
}

// Unlike LireNetDonnee, it raises on each failure it detects and leaves AErreur null. On success
// the caller owns the command returned.
void TNetDatabaseFormatter::LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur)
{
    ACommande = nullptr;
    AErreur = nullptr;
    auto echec = [&](const Ref<IResultat>& ACause) {
        Ref<IErreur> erreur(
            CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_LireCommandeErreurChargement(), {NomFichier()})));
        erreur->AjouterSousResultat(ACause.get());
        throw EExceptionLectureStream(Ref<IResultat>(erreur));
    };
    TStream* flux = GetFlux();
    int32_t taille = 0;
    // The size is tested only after it was read completely, and before anything is built from the
    // content.
    if (!TransfertComplet([&] { return ReadLongInt(taille); }) || taille < 0 || taille > flux->Restant())
        echec(ResultatErreur(SysUtils_RS_ErreurLectureFlux()));
    const int64_t debut = flux->GetPosition();
    // Holds the command until the size check has passed, so one that was read badly is freed when
    // the exception leaves.
    TObjetPossede<TCommandeModification> commande;
    try {
        commande = LireObjetDe<TCommandeModification>(this, FormatCommandesDe(ClassType()));
    } catch (const std::exception& E) {
        echec(ResultatDeException(E));
    }
    if (!commande || flux->GetPosition() - debut != taille)
        echec(nullptr);
    ACommande = commande.release();
}

void TNetDatabaseFormatter::EcrireCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TStream* flux = GetFlux();
    // Commands are appended whatever the current position. The former end is kept as the place to
    // cut back to if the write fails.
    const int64_t debut = flux->Seek(0, TSeekOrigin::soEnd);
    try {
        if (!TransfertComplet([&] { return WriteString(QStringLiteral("CMD")); }))
            LeverEcriture();
        EcrireAvecTaille([&] { EcrireObjet(ACommande, FormatCommandesDe(ClassType())); });
    } catch (const std::exception& E) {
        // No half section is left behind for a reader to stumble on.
        try {
            flux->SetSize(debut);
            flux->SetPosition(debut);
        } catch (const std::exception&) {
            // The write's own failure, raised below, is the one to report; a reader of the
            // file stops at the torn section.
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireCommande ") + NomFichier());
        }
        // The inner handler is over by now, so this rethrows the write's own exception. Other
        // kinds are wrapped, and a caller sees a single type for a command that was not written.
        if (dynamic_cast<const EExceptionEcritureCommande*>(&E))
            throw;
        throw EExceptionEcritureCommande(ResultatDeException(E));
    }
}

int TSqueletteNetFichier::GetNombreElements(const TypeGenresElementSquelette& AGenres) const
{
    int nombre = 0;
    for (const auto& element : FElementsSquelette)
        if (AGenres.Retient(element->GetGenre()))
            ++nombre;
    return nombre;
}

// The skeleton owns its elements through pointers, so growing the list does not move them.
// GererCommande depends on this when it keeps the address of an element.
void TSqueletteNetFichier::AjouterElement(std::unique_ptr<TElementSquelette> AElement)
{
    FElementsSquelette.push_back(std::move(AElement));
}

const TElementSquelette& TSqueletteNetFichier::GetElement(int APosition) const
{
    // The negative test comes first, because the conversion to size_t would turn -1 into a huge
    // position.
    if (APosition < 0 || size_t(APosition) >= FElementsSquelette.size())
        throw EListError(Format(SysUtils_RS_IndexListeHorsLimites(), {APosition}));
    return *FElementsSquelette[size_t(APosition)];
}

void TConstructeurSquelette::GererEnteteFichier(const TypeEnteteNetFichier& AEnteteFichier, bool AGestionEnteteNetBase,
                                                const TypeEnteteNetBase& AEnteteNetBase)
{
    FSquelette->FEnteteNetFichier = AEnteteFichier;
    FSquelette->FGestionEnteteNetBase = AGestionEnteteNetBase;
    FSquelette->FEnteteNetBase = AEnteteNetBase;
}

void TConstructeurSquelette::GererParametresBase(IFormatter* AFormateur, int64_t ADebut, int64_t ATailleEntete,
                                                 int64_t ATaille)
{
    FSquelette->AjouterElement(std::make_unique<TElementSquelette>(
        QStringLiteral("PARAMETRES"), TypeGenreElementSquelette::GES_ParametresBase, ADebut, ATailleEntete + ATaille));
    // Steps over the content, which LireEnteteFichier requires when it compares the position
    // reached with the announced size.
    AFormateur->GetFlux()->Seek(ATaille, TSeekOrigin::soCurrent);
}

void TConstructeurSquelette::GererNetDonnee(IFormatter* AFormateur, const QString& ANomDonnee, int64_t APositionEntete,
                                            int64_t ATailleEntete, int64_t ATailleNetDonnee)
{
    // The element starts at the marker and not at the name. With the marker at 100, the name at
    // 108, 30 bytes of names and size and 200 of content, it covers 8 + 30 + 200 = 238 bytes, and
    // the next section starts at 338.
    FSquelette->AjouterElement(
        std::make_unique<TElementSquelette>(ANomDonnee, TypeGenreElementSquelette::GES_NetDonnee, FPositionSignature,
                                            (APositionEntete - FPositionSignature) + ATailleEntete + ATailleNetDonnee));
    AFormateur->GetFlux()->Seek(ATailleNetDonnee, TSeekOrigin::soCurrent);
}

void TConstructeurSquelette::GererCommande(IFormatter* AFormateur, int64_t APositionEntete, int64_t ATailleEntete,
                                           int64_t ATailleCommande)
{
    const int64_t taille = (APositionEntete - FPositionSignature) + ATailleEntete + ATailleCommande;
    // The commands share one element, which works because their sections follow each other without
    // a gap. Contents of 39 and 59 bytes, each with 7 bytes of marker and 4 of size, make sections
    // of 50 and 70 and one element of 120.
    if (FElementCommandes == nullptr) {
        auto element = std::make_unique<TElementSquelette>(
            QStringLiteral("COMMANDES"), TypeGenreElementSquelette::GES_Commandes, FPositionSignature, taille);
        // The address is taken before the move. Ownership passes to the skeleton, but the object
        // stays where it is.
        FElementCommandes = element.get();
        FSquelette->AjouterElement(std::move(element));
    } else {
        FElementCommandes->FTaille += taille;
    }
    AFormateur->GetFlux()->Seek(ATailleCommande, TSeekOrigin::soCurrent);
}

std::unique_ptr<TSqueletteNetFichier> TNetDatabaseFormatter::ConstruireSquelette()
{
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    // Runs on success and on failure alike. FConstructeur points to a local object, so it must not
    // survive this call, or the next LireEnteteFichier would use a dead builder.
    auto retour = qScopeGuard([&] {
        FConstructeur = nullptr;
        flux->SetPosition(position);
    });
    auto squelette = std::make_unique<TSqueletteNetFichier>();
    TConstructeurSquelette constructeur(squelette.get());
    FConstructeur = &constructeur;
    flux->SetPosition(0);
    Ref<IErreur> erreur;
    LireEnteteFichier(erreur);
    // Has to be noted before each search for a marker, since EstSection moves past the one it
    // finds and the element must begin at the marker.
    constructeur.SetPositionSignature(flux->GetPosition());
    while (EstSectionDonnee()) {
        const int64_t positionEntete = flux->GetPosition();
        TypeEnteteNetDonnee entete;
        int32_t taille = 0;
        if (!TransfertComplet([&] { return ReadString(entete.NomDonnee); }) ||
            !TransfertComplet([&] { return ReadString(entete.NomDeLaClasse); }) ||
            !TransfertComplet([&] { return ReadLongInt(taille); }))
            throw EExceptionLectureStream(
                ResultatErreur(Format(NetDatabaseFormatter_RS_SectionDonneeIncomplete(), {NomFichier()})));
        // LireNetDonnee is not used here, so the count that EstSectionDonnee checks at the end has
        // to be kept by this loop.
        ++FNombreNetDonneesLues;
        if (taille < 0 || taille > flux->Restant())
            throw EExceptionLectureStream(ResultatErreur(Format(NetDatabaseFormatter_RS_TailleNetDonneeIncorrecte(),
                                                                {entete.NomDonnee, taille, flux->Restant()})));
        constructeur.GererNetDonnee(this, entete.NomDonnee, positionEntete, flux->GetPosition() - positionEntete,
                                    taille);
        constructeur.SetPositionSignature(flux->GetPosition());
    }
    // Stops without an error at the first bytes that are not a CMD marker, the end of the stream
    // included. A marker followed by an impossible size raises instead.
    while (EstSectionCommande()) {
        const int64_t positionEntete = flux->GetPosition();
        int32_t taille = 0;
        if (!TransfertComplet([&] { return ReadLongInt(taille); }) || taille < 0 || taille > flux->Restant())
            throw EExceptionLectureStream(
                ResultatErreur(Format(NetDatabaseFormatter_RS_LireCommandeErreurChargement(), {NomFichier()})));
        constructeur.GererCommande(this, positionEntete, flux->GetPosition() - positionEntete, taille);
        constructeur.SetPositionSignature(flux->GetPosition());
    }
    return squelette;
}

void TNetDatabaseFormatter::EcrireSquelette(const TSqueletteNetFichier& ASquelette, IFormatter* ADestination,
                                            const TypeGenresElementSquelette& AGenres, const QStringList& ANomsExclus)
{
    TStream* source = GetFlux();
    TStream* destination = ADestination->GetFlux();
    const int64_t position = source->GetPosition();
    auto retour = qScopeGuard([&] { source->SetPosition(position); });
    const QSet<QString> exclus(ANomsExclus.cbegin(), ANomsExclus.cend());
    // The excluded names concern tables only. The parameters and the commands are kept or dropped
    // by their kind alone.
    auto retenu = [&](const TElementSquelette& AElement) {
        return AGenres.Retient(AElement.GetGenre()) &&
               (AElement.GetGenre() != TypeGenreElementSquelette::GES_NetDonnee || !exclus.contains(AElement.GetNom()));
    };
    auto ecrire = [&](const void* AOctets, int32_t ATaille) {
        if (destination->Write(AOctets, ATaille) != ATaille)
            LeverEcriture();
    };
    if (AGenres.Retient(TypeGenreElementSquelette::GES_EnteteNetFichier))
        ecrire(&ASquelette.GetEnteteNetFichier(), int32_t(sizeof(TypeEnteteNetFichier)));
    if (AGenres.Retient(TypeGenreElementSquelette::GES_EnteteNetBase) && ASquelette.GetGestionEnteteNetBase()) {
        // The count is that of the sections actually copied: a name that the file does not
        // hold, or that is given twice, takes nothing away from it.
        TypeEnteteNetBase entete = ASquelette.GetEnteteNetBase();
        entete.NombreNetDonnees = 0;
        for (int i = 0; i < ASquelette.GetNombreElements(); ++i) {
            const TElementSquelette& element = ASquelette.GetElement(i);
            if (element.GetGenre() == TypeGenreElementSquelette::GES_NetDonnee && !exclus.contains(element.GetNom()))
                ++entete.NombreNetDonnees;
        }
        ecrire(&entete, int32_t(sizeof(entete)));
    }
    for (int i = 0; i < ASquelette.GetNombreElements(); ++i) {
        const TElementSquelette& element = ASquelette.GetElement(i);
        if (!retenu(element))
            continue;
        // A skeleton holds positions and no content, so each one is compared with the present size
        // of the source before it is used for copying.
        if (element.GetDebut() < 0 || element.GetTaille() < 0 ||
            element.GetDebut() + element.GetTaille() > source->GetSize())
            LeverEcriture();
        source->SetPosition(element.GetDebut());
        if (destination->CopyFrom(*source, element.GetTaille()) != element.GetTaille())
            LeverEcriture();
    }
}

void TNetDatabaseFormatter::EcrireTailleA(int64_t APosition)
{
    TStream* flux = GetFlux();
    const int64_t fin = flux->GetPosition();
    // The size leaves out its own four bytes: with the provisional size at 100 and the end at 354,
    // it is 250. A result that is negative or does not fit in 32 signed bits is refused before
    // anything is overwritten.
    const int64_t taille = fin - APosition - 4;
    if (taille < 0 || taille > std::numeric_limits<int32_t>::max())
        LeverEcriture();
    if (flux->Seek(APosition, TSeekOrigin::soBeginning) != APosition)
        LeverEcriture();
    if (!TransfertComplet([&] { return WriteLongInt(int32_t(taille)); }))
        LeverEcriture();
    // Back to the end of the content, so that what is written next follows it and does not
    // overwrite it.
    if (flux->Seek(fin, TSeekOrigin::soBeginning) != fin)
        LeverEcriture();
}

// Writes a zero in place of the size, then the content, then the real size over the zero, since
// the length is known only at the end. The position is local, so sized blocks can be nested. The
// stream has to allow moving back.
void TNetDatabaseFormatter::EcrireAvecTaille(const std::function<void()>& AContenu)
{
    const int64_t position = GetFlux()->GetPosition();
    if (!TransfertComplet([&] { return WriteLongInt(0); }))
        LeverEcriture();
    try {
        AContenu();
    } catch (...) {
        // The size is filled in even for content that was interrupted. A zero left there would
        // send a reader into the middle of the partial content to look for the next marker.
        try {
            EcrireTailleA(position);
        } catch (...) {
            // The content's own failure, rethrown below, is the one to report.
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireAvecTaille ") + NomFichier());
        }
        throw;
    }
    EcrireTailleA(position);
}

} // namespace orv
