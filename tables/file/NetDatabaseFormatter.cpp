#include "tables/file/NetDatabaseFormatter.h"

#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "serialisation/Erreur.h"
#include "tables/file/CommandeModification.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetDonnee.h"
#include "tables/file/NetException.h"
#include "tables/memory/BaseXi.h"

#include <QScopeGuard>
#include <limits>

namespace orv {

namespace {

[[noreturn]] void LeverEcriture()
{
    throw EExceptionEcritureFichier(ResultatErreur(SysUtils_RS_ErreurEcritureFlux()));
}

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
{
}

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

QString TNetDatabaseFormatter::NomFichier() const
{
    IFichierNetBase* fichier = GetFichier();
    return fichier ? fichier->GetNomFichier() : QString();
}

TNetBase* TNetDatabaseFormatter::BaseDuFichier() const
{
    IFichierNetBase* fichier = GetFichier();
    return fichier ? fichier->GetBase() : nullptr;
}

void TNetDatabaseFormatter::LireEnteteFichier(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    FNombreNetDonneesLues = 0;
    auto echec = [&](const QString& ADetail = QString()) {
        Ref<IErreur> erreur(CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_LireEnteteErreurChargement(), {NomFichier()})));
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
    FEnteteFichier = TypeEnteteNetFichier();
    FEnteteBase = TypeEnteteNetBase();
    lire(&FEnteteFichier, int32_t(sizeof(FEnteteFichier)));
    const bool avecEnteteBase = AvecEnteteBaseDe(ClassType());
    if (avecEnteteBase) {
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
        const int longueurMax = version11 ? FEnteteBase.IdentifiantBase.Capacite : TypeEnteteNetBase::LongueurMaxIdentifiant;
        if (longueur > longueurMax)
            echec(Format(NetDatabaseFormatter_RS_IdentifiantTropLong(), {longueur, longueurMax}));
        if (longueur > TypeEnteteNetBase::LongueurMaxIdentifiant)
            FEnteteBase.IdentifiantBase.FLongueur = TypeEnteteNetBase::LongueurMaxIdentifiant;
    }
    TNetBase* base = BaseDuFichier();
    if (base) {
        if (avecEnteteBase) {
            base->SetIdentifiant(QString(FEnteteBase.IdentifiantBase));
            base->SetDrapeauxEntete(uint32_t(FEnteteBase.Flags));
        }
        base->SetVersion(TypeVersion(FEnteteFichier.VersionBase), true);
        if (base->ContientEtat(EtatNetBase_LectureFlux))
            base->PreparerBaseVide();
    }
    if (!EstSection(QStringLiteral("PARAM")))
        echec();
    int32_t taille = 0;
    lire(&taille, 4);
    if (taille < 0 || taille > flux->Restant())
        echec(Format(NetDatabaseFormatter_RS_TailleParametres(), {taille, flux->Restant()}));
    const int64_t debut = flux->GetPosition();
    if (IFichierNetBase* fichier = GetFichier())
        fichier->LireParametresBase(this, AErreur);
    if (flux->GetPosition() - debut != taille)
        echec();
}

bool TNetDatabaseFormatter::EstSectionDonnee()
{
    if (EstSection(QStringLiteral("DATA")))
        return true;
    if (AvecEnteteBaseDe(ClassType()) && FEnteteBase.NombreNetDonnees != FNombreNetDonneesLues)
        throw EExceptionLectureStream(ResultatErreur(NetDatabaseFormatter_RS_NombreTablesDifferent()));
    return false;
}

void TNetDatabaseFormatter::LireNetDonnee(TCustomNetDonnee*& ADonnee, Ref<IErreur>& AErreur)
{
    ADonnee = nullptr;
    AErreur = nullptr;
    TStream* flux = GetFlux();
    TypeEnteteNetDonnee entete;
    const QString& nom = entete.NomDonnee;
    int32_t taille = 0;
    if (!TransfertComplet([&] { return ReadString(entete.NomDonnee); }) ||
        !TransfertComplet([&] { return ReadString(entete.NomDeLaClasse); }) ||
        !TransfertComplet([&] { return ReadLongInt(taille); }))
        throw EExceptionLectureStream(ResultatErreur(Format(NetDatabaseFormatter_RS_SectionDonneeIncomplete(), {NomFichier()})));
    ++FNombreNetDonneesLues;
    // Nothing is passed over nor read for bytes that are not there.
    if (taille < 0 || taille > flux->Restant())
        throw EExceptionLectureStream(
            ResultatErreur(Format(NetDatabaseFormatter_RS_TailleNetDonneeIncorrecte(), {nom, taille, flux->Restant()})));
    const int64_t debut = flux->GetPosition();
    TNetBase* base = BaseDuFichier();
    TCustomNetDonnee* donnee = base ? base->GetNetDonneeParNom(nom) : nullptr;
    if (donnee == nullptr) {
        flux->Seek(taille, TSeekOrigin::soCurrent);
        AErreur = Ref<IErreur>(CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_NetDonneeInconnue(), {nom})));
    } else {
        try {
            TFSTout::Classe()->LireObjet(donnee, this);
        } catch (const EExceptionDeserializationNetDonnee& E) {
            AErreur = Supports<IErreur>(ResultatDeException(E).get());
        }
        ADonnee = donnee;
    }
    if (flux->GetPosition() - debut != taille)
        throw EExceptionLectureStream(ResultatErreur(Format(NetDatabaseFormatter_RS_TailleNetDonneeDifferente(), {nom})));
}

void TNetDatabaseFormatter::EcrireEnteteFichier(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TNetBase* base = BaseDuFichier();
    FEnteteFichier = TypeEnteteNetFichier();
    FEnteteFichier.Signature = SignatureDe(ClassType());
    FEnteteFichier.VersionFichier = 1;
    FEnteteFichier.SousVersionFichier = 2;
    FEnteteFichier.VersionBase = TypeNetVersion(base ? base->GetVersionApplication() : TypeVersion());
    if (!TransfertComplet([&] { return WriteBuffer(&FEnteteFichier, int32_t(sizeof(FEnteteFichier))); }))
        LeverEcriture();
    if (AvecEnteteBaseDe(ClassType())) {
        FEnteteBase = TypeEnteteNetBase();
        if (base) {
            FEnteteBase.NombreNetDonnees = base->NombreNetDonnees();
            FEnteteBase.Flags = int32_t(base->GetDrapeauxEntete());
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
    for (const QString& texte : {QStringLiteral("DATA"), ADonnee->GetNom(), ADonnee->ClassName()})
        if (!TransfertComplet([&] { return WriteString(texte); }))
            LeverEcriture();
    EcrireAvecTaille([&] {
        try {
            TFSTout::Classe()->EcrireObjet(ADonnee, this);
        } catch (const EExceptionSerializationNetDonnee& E) {
            AErreur = Supports<IErreur>(ResultatDeException(E).get());
        }
    });
}

int32_t TNetDatabaseFormatter::LireVersionFichier(TypeVersion& AVersion, uint8_t& AGenre)
{
    AVersion = {};
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    auto retour = qScopeGuard([&] { flux->SetPosition(position); });
    try {
        TypeEnteteNetFichier entete;
        if (flux->GetSize() < int64_t(sizeof(entete)))
            return -1;
        flux->SetPosition(0);
        if (flux->Read(&entete, int32_t(sizeof(entete))) != int32_t(sizeof(entete)))
            return -1;
        AGenre = GenreBaseDe(ClassType());
        AVersion = TypeVersion(entete.VersionBase);
        return 1;
    } catch (const std::exception&) {
        AVersion = {};
        return -1;
    }
}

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
    if (Ref<IAliasCommande> alias = Supports<IAliasCommande>(AMetaInfo))
        if (Ref<IMetaInfo> commande = alias->GetMetaInfoCommande())
            AMetaInfo = commande;
    return resultat;
}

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
    flux->SetPosition(position);
    return false;
}

bool TNetDatabaseFormatter::EstSectionCommande()
{
    return EstSection(QStringLiteral("CMD"));
}

void TNetDatabaseFormatter::LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur)
{
    ACommande = nullptr;
    AErreur = nullptr;
    auto echec = [&](const Ref<IResultat>& ACause) {
        Ref<IErreur> erreur(CreerRef<TErreur>(Format(NetDatabaseFormatter_RS_LireCommandeErreurChargement(), {NomFichier()})));
        erreur->AjouterSousResultat(ACause.get());
        throw EExceptionLectureStream(Ref<IResultat>(erreur));
    };
    TStream* flux = GetFlux();
    int32_t taille = 0;
    if (!TransfertComplet([&] { return ReadLongInt(taille); }) || taille < 0 || taille > flux->Restant())
        echec(ResultatErreur(SysUtils_RS_ErreurLectureFlux()));
    const int64_t debut = flux->GetPosition();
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
        if (dynamic_cast<const EExceptionEcritureCommande*>(&E))
            throw;
        throw EExceptionEcritureCommande(ResultatDeException(E));
    }
}

void TNetDatabaseFormatter::EcrireAvecTaille(const std::function<void()>& AContenu)
{
    TStream* flux = GetFlux();
    const int64_t position = flux->GetPosition();
    if (!TransfertComplet([&] { return WriteLongInt(0); }))
        LeverEcriture();
    auto ecrireTaille = [&] {
        const int64_t fin = flux->GetPosition();
        const int64_t taille = fin - position - 4;
        if (taille > std::numeric_limits<int32_t>::max())
            LeverEcriture();
        if (flux->Seek(position, TSeekOrigin::soBeginning) != position)
            LeverEcriture();
        if (!TransfertComplet([&] { return WriteLongInt(int32_t(taille)); }))
            LeverEcriture();
        if (flux->Seek(fin, TSeekOrigin::soBeginning) != fin)
            LeverEcriture();
    };
    try {
        AContenu();
    } catch (...) {
        try {
            ecrireTaille();
        } catch (...) {
            // The content's own failure, rethrown below, is the one to report.
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireAvecTaille ") + NomFichier());
        }
        throw;
    }
    ecrireTaille();
}

} // namespace orv
