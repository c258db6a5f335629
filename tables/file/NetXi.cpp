#include "tables/file/NetXi.h"

#include "foundation/AreneTextes.h"
#include "foundation/MotDePasseChiffre.h"
#include "foundation/TraceSimple.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormatter.h"
#include "tables/file/NetResultat.h"
#include "tables/memory/BaseXi.h"
#include "tables/memory/DictionnaireConvertisseurs.h"
#include "tables/memory/XiCS.h"

#include <QHash>
#include <QScopeGuard>
#include <QtEndian>

#include <array>
#include <vector>

namespace orv {

namespace {

[[nodiscard]] Ref<IErreur> Erreur(const QString& AMessage)
{
    return Ref<IErreur>(CreerRef<TErreur>(AMessage));
}

// The text a refusing hook gives of itself: an index describes itself.
QString TexteHook(const THookXi* AHook)
{
    if (const auto* index = dynamic_cast<const TIndexXi*>(AHook))
        return index->ToString();
    return AHook ? AHook->ClassName() : QString();
}

// Empties a ciphered table's work stream however the record's transfer ends.
struct TViderFluxTravail
{
    TMemoryStream* Flux;
    ~TViderFluxTravail()
    {
        if (Flux) {
            Flux->SetSize(0);
            Flux->SetPosition(0);
        }
    }
};

// Runs the transfer of one record: meanwhile the file formatter raises on a short transfer; the
// work stream is emptied afterwards; any failure becomes E, which tells what was raised.
template <class E, class F>
void TransfererEnregistrement(IFormatter* AFormateur, TMemoryStream* AFluxTravail, F&& ATransfert)
{
    TViderFluxTravail vider{AFluxTravail};
    // A record read or written in part must raise whatever the file formatter's raise mode: a
    // short transfer would otherwise go unnoticed and leave a half record behind.
    TTransfertStrict strict(AFormateur);
    try {
        ATransfert();
    } catch (...) {
        throw E(TexteException(std::current_exception()));
    }
}

// Whether the records come through the plain binary formatter, whose reads a stored form's
// own reader makes as the generic serialiser does (a formatter that frames each buffer does
// not).
bool FormateurBinaireSimple(IFormatter* AFormateur)
{
    // The database files' formatters add sections and headers, not reads of their own.
    if (dynamic_cast<TNetFormatter*>(AFormateur) != nullptr)
        return true;
    // A file hands every read to the formatter it holds.
    if (auto* fichier = dynamic_cast<TFichierReseau*>(AFormateur)) {
        const TCustomFormateur* tenu = fichier->Formateur();
        return tenu != nullptr && typeid(*tenu) == typeid(TBinaryFormatter);
    }
    auto* binaire = dynamic_cast<TBinaryFormatter*>(AFormateur);
    return binaire != nullptr && typeid(*binaire) == typeid(TBinaryFormatter);
}

// The message of an article converter's refusal: its result's, else its own.
QString MessageRefus(const EResultat& ARefus)
{
    return ARefus.Resultat() ? ARefus.Resultat()->GetMessage() : ARefus.Message();
}

} // namespace

class TNetXi::TTextesRecurrents
{
public:
    TTextesRecurrents(const TTypeInfo* AInfo, bool AEnBlocs) : FEnBlocs(AEnBlocs) { Relever(AInfo, 0, 0); }
    bool Utile() const { return !FTextes.empty() || !FOctets.empty() || FCompacts; }
    // Where the compact texts of the batch are placed (TTexteCompact::Lu), nil when they keep
    // a block each.
    TAreneTextes* AreneCompacts() { return FEnBlocs && FCompacts ? &FArene : nullptr; }

    void Partager(void* AEnregistrement)
    {
        char* enregistrement = static_cast<char*>(AEnregistrement);
        for (const int32_t offset : FTextes) {
            QString& texte = *reinterpret_cast<QString*>(enregistrement + offset);
            if (texte.isEmpty())
                continue;
            // Longer texts (addresses, directory names) seldom recur: not worth their hash.
            if (texte.size() > LongueurMaximale) {
                Placer(texte);
                continue;
            }
            QString& vu = FCases[qHash(texte) & (NombreCases - 1)];
            if (vu == texte) {
                texte = vu;
            } else {
                Placer(texte);
                vu = texte;
            }
        }
        for (const int32_t offset : FOctets)
            Placer(*reinterpret_cast<QByteArray*>(enregistrement + offset));
    }

private:
    // The texts and byte strings of the record, those of its record fields included.
    void Relever(const TTypeInfo* AInfo, int32_t ABase, int AProfondeur)
    {
        if (AInfo == nullptr || AProfondeur > ProfondeurMaximale)
            return;
        for (const TInfoChampEnregistrement& champ : AInfo->Champs) {
            if (champ.Type == nullptr)
                continue;
            if (champ.Type->Kind == TTypeKind::tkUString)
                FTextes.push_back(ABase + champ.Offset);
            else if (champ.Type == TypeInfo<TTexteCompact>() || champ.Type == TypeInfo<TOctetsCompacts>())
                FCompacts = true;
            else if (champ.Type == TypeInfo<QByteArray>() && FEnBlocs)
                FOctets.push_back(ABase + champ.Offset);
            else if (champ.Type->Kind == TTypeKind::tkRecord)
                Relever(champ.Type, ABase + champ.Offset, AProfondeur + 1);
        }
    }

    template <class TValeur>
    void Placer(TValeur& AValeur)
    {
        if (FEnBlocs)
            AValeur = FArene.Placer(AValeur);
    }

    static constexpr qsizetype LongueurMaximale = 24;
    static constexpr int ProfondeurMaximale = 4;
    // Direct-mapped: a bounded cost per text, and a value met often stays in its slot.
    static constexpr size_t NombreCases = 1024;
    std::vector<int32_t> FTextes;
    std::vector<int32_t> FOctets;
    std::array<QString, NombreCases> FCases;
    bool FEnBlocs;
    bool FCompacts = false;
    // The other texts and bytes of the batch sit side by side rather than in a block each;
    // the blocks outlive the batch as long as a record holds a value of theirs.
    TAreneTextes FArene;
};

TNetXi::TNetXi(TNetBase* ABase, TOpenArray<uint8_t> AVersion, ISessionDeTravail* ASession, const QString& ANom,
               TXiClientServeur_* ATable, TBaseXi* ABaseXi)
    : TCustomNetTable(ABase, AVersion, ANom), FTable(ATable), FBaseXi(ABaseXi), FSession(ASession)
{}

TNetXi::~TNetXi() = default;

void TNetXi::AfterConstruction()
{
    TCustomNetTable::AfterConstruction();
    if (FTable && !EstCopie())
        FTable->SetPersistance(Ref<IPersistanceXi>(static_cast<IPersistanceXi*>(this)));
}

void TNetXi::BeforeDestruction()
{
    // Another item may have taken the table over since: its delegate stays.
    if (FTable && !EstCopie() && FTable->GetPersistance().get() == static_cast<IPersistanceXi*>(this))
        FTable->SetPersistance(nullptr);
    TCustomNetTable::BeforeDestruction();
}

bool TNetXi::EstCopie() const
{
    return GetInfosBase() && ContientEtatNetBase(GetInfosBase()->GetEtats(), OptionNetBase_Copie);
}

bool TNetXi::EnLecture() const
{
    return GetInfosBase() && ContientEtatNetBase(GetInfosBase()->GetEtats(), EtatNetBase_Lecture);
}

void TNetXi::AvantOperation(TypeNetCommande, uint32_t, const void*) {}
void TNetXi::ApresOperation(TypeNetCommande, uint32_t) {}
void TNetXi::LireEnregistrementSpecifique(IFormatter*, void*) {}
bool TNetXi::LireEnregistrementDirect(IFormatter*, void*)
{
    return false;
}
void TNetXi::EcrireEnregistrementSpecifique(IFormatter*, const void*) {}

QString TNetXi::MessageArticleInexistant()
{
    return Format(NetXi_RS_ArticleInexistant(), {GetNom(), ClassName()});
}

QString TNetXi::NomClasseContenu()
{
    return FTable ? FTable->ClassName() : QString();
}

int32_t TNetXi::NombreArticles()
{
    return ::orv::NombreArticles(FTable);
}

// ---- partial send ----------------------------------------------------------------------------

void TNetXi::InitialiserEnvoiPartiel()
{
    TCustomNetTable::InitialiserEnvoiPartiel();
    FIdentsModifies.Clear();
}

void TNetXi::TerminerEnvoiPartiel()
{
    FIdentsModifies.Clear();
    TCustomNetTable::TerminerEnvoiPartiel();
}

TCardinalDynArray TNetXi::NumerosAEcrire()
{
    if (!FTable)
        return {};
    if (!GetEnvoiPartiel())
        return FTable->ListeNumerosParIdent();
    std::vector<uint32_t> numeros;
    for (int32_t i = 0; i < FIdentsModifies.Count(); ++i)
        if (const uint32_t numero = FTable->NumeroParIdent(FIdentsModifies[i]))
            numeros.push_back(numero);
    return TCardinalDynArray(numeros.data(), int32_t(numeros.size()));
}

// ---- writing ---------------------------------------------------------------------------------

void TNetXi::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // In partial send the header counts the modified idents that still have an article: only
    // those are written, and the reader expects as many as the header says.
    FNombreArticles = GetEnvoiPartiel() ? NumerosAEcrire().Length() : NombreArticles();
    TCustomNetTable::Serialiser(AFormateur, AFormat);
}

void TNetXi::EcrireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    Ref<IBinaryFormatter> binaire = As<IBinaryFormatter>(AFormateur);
    uchar entete[8];
    qToLittleEndian<uint32_t>(FTable ? FTable->DernierIdent() : 0, entete);
    qToLittleEndian<int32_t>(FNombreArticles, entete + 4);
    if (!TransfertComplet([&] { return binaire->WriteBuffer(entete, 8); }))
        throw EExceptionEcritureFichier(ResultatErreur(Format(NetXi_RS_ErreurEcritureEntete(), {GetNom()})));
}

void TNetXi::EcrireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!AFormateur || !FTable)
        return;
    const TCardinalDynArray numeros = NumerosAEcrire();
    for (uint32_t numero : numeros) {
        Ref<IErreur> erreur;
        EcrireArticle(AFormateur, numero, erreur);
        if (erreur)
            AjouterAErreurFmt(erreur.get(), AErreur, NetXi_RS_ErreurEcritureDonnees(), {GetNom()});
    }
    // A stream whose markers do not match its header count could not be read back.
    if (numeros.Length() != FNombreArticles)
        throw EExceptionEcritureFichier(Ref<IResultat>());
}

TCardinalDynArray TNetXi::EcrireEnteteImage(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!FTable || GetEnvoiPartiel())
        return {};
    TCardinalDynArray numeros = FTable->ListeNumerosParIdent();
    FNombreArticles = numeros.Length();
    EcrireEntete(AFormateur, AErreur);
    return numeros;
}

void TNetXi::EcrireArticle(IFormatter* AFormateur, uint32_t ANumeroArticle, Ref<IErreur>& AErreur)
{
    EcrireArticle(AFormateur, ANumeroArticle, AErreur, ConteneurNet());
}

void TNetXi::EcrireArticle(IFormatter* AFormateur, uint32_t ANumeroArticle, Ref<IErreur>& AErreur,
                           TConteneurParametre* AConteneur)
{
    AErreur = nullptr;
    TArticleXi_* article = FTable ? FTable->ArticleOuNil(ANumeroArticle) : nullptr;
    if (!article) {
        AErreur = Erreur(NetXi_RS_EcritureArticleInexistant());
        return;
    }
    bool echec = false;
    try {
        TableVersConteneur(FTable->AdresseContenu(article), AConteneur, AErreur, ANumeroArticle, true);
    } catch (const EExceptionSerialisationArticle& E) {
        AErreur = Erreur(MessageRefus(E));
        echec = true;
    } catch (const Exception& E) {
        AErreur = Erreur(NetXi_RS_ExceptionConversion() + E.Message());
        echec = true;
    }
    if (OptionsStockage().AvecMarqueur) {
        const uint32_t marqueur = echec ? MarqueurArticleNonEcrit : MarqueurArticleEcrit;
        if (!TransfertComplet([&] { return AFormateur->WriteLongWord(marqueur); }))
            throw EExceptionEcritureFichier(Ref<IResultat>());
    } else if (echec) {
        // Without markers an article that is not written cannot be told from the next one.
        throw EExceptionEcritureFichier(Ref<IResultat>(AErreur));
    }
    if (!echec)
        EcrireEnregistrement(AFormateur, AConteneur);
}

void TNetXi::EcrireEnregistrement(IFormatter* AFormateur, TConteneurParametre* AConteneur)
{
    const bool chiffre = OptionsStockage().Chiffre;
    TransfererEnregistrement<EExceptionEcritureFichier>(AFormateur, chiffre ? FluxTravail() : nullptr, [&] {
        IFormatter* cible = AFormateur;
        if (chiffre) {
            FormateurTravail()->SetEncodage(AFormateur->GetEncodage());
            cible = FormateurTravail();
        }
        if (OptionsStockage().LectureEcritureSpecifique)
            EcrireEnregistrementSpecifique(cible, AConteneur->FAdresseValeur);
        else
            SerialisateurNet()->ConteneurVersFormateur(AConteneur, cible, false);
        if (chiffre) {
            QByteArray chiffres;
            Chiffreur()->Chiffrer(FluxTravail()->Memory(), int32_t(FluxTravail()->GetSize()), chiffres);
            AFormateur->WriteInteger(int32_t(chiffres.size()));
            AFormateur->WriteBuffer(chiffres.constData(), int32_t(chiffres.size()));
        }
    });
}

// ---- reading ---------------------------------------------------------------------------------

void TNetXi::PartagerTextes(void* AEnregistrement)
{
    if (FTextesRecurrents)
        FTextesRecurrents->Partager(AEnregistrement);
}

void TNetXi::LireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    Ref<IBinaryFormatter> binaire = As<IBinaryFormatter>(AFormateur);
    auto echec = [&] {
        throw EExceptionLectureStream(ResultatErreur(Format(NetXi_RS_ErreurLectureEntete(), {GetNom()})));
    };
    uchar entete[8];
    if (!TransfertComplet([&] { return binaire->ReadBuffer(entete, 8); }))
        echec();
    if (FTable)
        FTable->SetDernierIdent(qFromLittleEndian<uint32_t>(entete));
    const int32_t nombre = qFromLittleEndian<int32_t>(entete + 4);
    // Each article takes at least its marker or its cipher length, and a byte anyway: a count
    // that the bytes left cannot hold fails as the read of its first missing article would,
    // but before any article is read or created.
    const TypeOptionsStockageNet& options = OptionsStockage();
    const int64_t tailleMinimale = (options.AvecMarqueur || options.Chiffre) ? 4 : 1;
    TStream* flux = AFormateur->GetFlux();
    if (nombre < 0 || (flux && int64_t(nombre) * tailleMinimale > flux->Restant())) {
        if (options.AvecMarqueur)
            throw EExceptionLectureFichier(ResultatErreur(Format(NetXi_RS_MarqueurNonVerifie(), {GetNom()})));
        throw EExceptionLectureFichier(SysUtils_RS_ErreurLectureFlux());
    }
    FNombreArticles = nombre;
}

void TNetXi::LireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!AFormateur)
        return;
    TStream* flux = AFormateur->GetFlux();
    // Over an empty table, the unique keys of the batch are looked for once, among its sorted
    // keys at its end. A file that holds one twice (a damaged one) is read again from its first
    // article, one by one: the same articles refused, with the same errors and numbers, as
    // always.
    const bool differee = FUniciteEnFinDeLot && FTable != nullptr && flux != nullptr && FTable->NombreArticles() == 0 &&
                          FTable->NumeroMaximum() == 0 && FNombreArticles > 1;
    if (differee) {
        const int64_t debut = flux->GetPosition();
        const uint32_t dernierIdent = FTable->DernierIdent();
        Ref<IErreur> erreur;
        if (LireArticles(AFormateur, true, erreur)) {
            AErreur = erreur;
            return;
        }
        FTable->TCustomXi::Vider();
        FTable->SetDernierIdent(dernierIdent);
        OublierLectureArticles();
        flux->SetPosition(debut);
    }
    (void)LireArticles(AFormateur, false, AErreur);
}

bool TNetXi::LireArticles(IFormatter* AFormateur, bool AUniciteDifferee, Ref<IErreur>& AErreur)
{
    TStream* flux = AFormateur->GetFlux();
    // The table's articles come as one batch: its indexes may file them together.
    if (FTable) {
        FTable->DebutLot(FNombreArticles, AUniciteDifferee);
        auto textes = std::make_unique<TTextesRecurrents>(FTable->Description().InfoType, FTextesEnBlocs);
        if (textes->Utile() && FNombreArticles > 1)
            FTextesRecurrents = std::move(textes);
    }
    // The formatter is looked at once for the whole table rather than at each record.
    FFormateurDirect = FLectureDirecte && FormateurBinaireSimple(AFormateur) ? AFormateur : nullptr;
    bool lotFini = false;
    DebutLotArticles();
    auto finLot = qScopeGuard([&] {
        FinLotArticles();
        FFormateurDirect = nullptr;
        FTextesRecurrents.reset();
        if (FTable && !lotFini)
            (void)FTable->FinLot();
    });
    {
        TPorteeLectureTextes lectureTextes(FTextesRecurrents ? FTextesRecurrents->AreneCompacts() : nullptr);
        for (int32_t i = 0; i < FNombreArticles; ++i) {
            const int64_t position = flux ? flux->GetPosition() : 0;
            Ref<IErreur> erreur;
            LireArticle(AFormateur, erreur);
            if (erreur)
                AjouterAErreurFmt(erreur.get(), AErreur, NetXi_RS_ErreurChargement(), {GetNom()});
            // An article that took no byte leaves every next one at the same place: the reader
            // and the stream no longer agree.
            if (flux && flux->GetPosition() == position)
                throw EExceptionLectureFichier(ResultatErreur(Format(NetXi_RS_MarqueurNonVerifie(), {GetNom()})));
        }
    }
    FFormateurDirect = nullptr;
    FTextesRecurrents.reset();
    lotFini = true;
    return !FTable || FTable->FinLot().empty();
}

void TNetXi::LireArticle(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString nom = GetNom();
    if (OptionsStockage().AvecMarqueur) {
        uint32_t marqueur = 0;
        const bool lu = TransfertComplet([&] { return AFormateur->ReadLongWord(marqueur); });
        if (lu && marqueur == MarqueurArticleNonEcrit) {
            AErreur = Erreur(Format(NetXi_RS_ArticleNonEcrit(), {nom}));
            return;
        }
        // The stream position can no longer be trusted.
        if (!lu || marqueur != MarqueurArticleEcrit)
            throw EExceptionLectureFichier(ResultatErreur(Format(NetXi_RS_MarqueurNonVerifie(), {nom})));
    }
    auto oublierLecture = qScopeGuard([this] { FLuDirectement = nullptr; });
    LireEnregistrement(AFormateur, ConteneurNet());
    // Without a table the record is read to keep the stream in step, and dropped.
    if (!FTable)
        return;

    TTamponXi tampon(FTable, true);
    InitialiserPourLecture(tampon.Tampon);
    try {
        Ref<IErreur> erreurConversion;
        ConteneurVersTable(ConteneurNet(), tampon.Tampon, erreurConversion, TypeNetCommande::C);
        if (Supports<IAbandonLectureArticle>(erreurConversion.get())) {
            AErreur = nullptr;
            return;
        }
        if (erreurConversion)
            AjouterAErreurFmt(erreurConversion.get(), AErreur, NetXi_RS_ErreurConversion(), {nom});

        PartagerTextes(tampon.Tampon);
        const uint32_t ident = FTable->IdentDe(tampon.Tampon);
        if (ident == 0) {
            AjouterAErreurFmt(Erreur(Format(NetXi_RS_IdentNul(), {nom})).get(), AErreur, NetXi_RS_ErreurConversion(),
                              {nom});
            return;
        }
        if (ident > FTable->DernierIdent())
            FTable->SetDernierIdent(ident);
        const TResultatOperationXi creation = FTable->CreerAvecResultat(tampon.Tampon);
        const uint32_t numero = creation.Numero;
        if (!creation.Fait()) {
            const QString texte = Format(NetXi_RS_ErreurCreation(), {nom, TexteHook(creation.HookRefus)});
            AjouterAErreur(Erreur(texte).get(), AErreur, texte);
            return;
        }
        Ref<IErreur> erreurApres;
        ApresLectureArticle(ConteneurNet()->FAdresseValeur, numero, erreurApres, tampon.Tampon);
        if (erreurApres)
            AjouterAErreurFmt(erreurApres.get(), AErreur, NetXi_RS_ErreurConversion(), {nom});
    } catch (const EExceptionDeserialisationArticle& E) {
        AjouterAErreurFmt(Erreur(MessageRefus(E)).get(), AErreur, NetXi_RS_ErreurConversion(), {nom});
    }
}

void TNetXi::InitialiserPourLecture(void* AEnregistrement)
{
    FTable->InitialiserContenu(AEnregistrement);
}

void TNetXi::LireEnregistrement(IFormatter* AFormateur, TConteneurParametre* AConteneur)
{
    const bool chiffre = OptionsStockage().Chiffre;
    FLuDirectement = nullptr;
    TransfererEnregistrement<EExceptionLectureFichier>(AFormateur, chiffre ? FluxTravail() : nullptr, [&] {
        IFormatter* source = AFormateur;
        if (chiffre) {
            int32_t taille = 0;
            AFormateur->ReadInteger(taille);
            // The length is checked against what the stream holds before anything is taken.
            TStream* flux = AFormateur->GetFlux();
            if (taille < 0 || (flux && taille > flux->Restant()))
                throw EReadError();
            QByteArray chiffres(taille, Qt::Uninitialized);
            AFormateur->ReadBuffer(chiffres.data(), taille);
            QByteArray clairs;
            Chiffreur()->Dechiffrer(chiffres, clairs);
            FluxTravail()->WriteBuffer(clairs);
            FluxTravail()->SetPosition(0);
            FormateurTravail()->SetEncodage(AFormateur->GetEncodage());
            source = FormateurTravail();
        }
        if (OptionsStockage().LectureEcritureSpecifique) {
            SerialisateurNet()->ReinitialiserMemoire(AConteneur->FAdresseValeur, true);
            LireEnregistrementSpecifique(source, AConteneur->FAdresseValeur);
        } else if (chiffre || source != FFormateurDirect ||
                   !LireEnregistrementDirect(source, AConteneur->FAdresseValeur)) {
            SerialisateurNet()->FormateurVersConteneur(AConteneur, source, false);
        } else {
            FLuDirectement = AConteneur->FAdresseValeur;
        }
    });
}

void TNetXi::ApresLecture(Ref<IErreur>& AErreur)
{
    TCustomNetTable::ApresLecture(AErreur);
    if (!FTable)
        return;
    const TClassXiCS classe(typeid(*FTable));
    if (FBaseXi)
        FBaseXi->TraiterArticlesInitiaux(classe, GetInfosBase() && GetInfosBase()->EstLectureFlux());
    if (FConvertisseurs) {
        Ref<IErreur> erreur;
        FConvertisseurs->TraiterPostTable(classe, erreur);
        AjouterAErreurFmt(erreur.get(), AErreur, NetXi_RS_ErreurConvertisseursPostTable(), {GetNom()});
    }
}

// ---- the delegate ----------------------------------------------------------------------------

uint32_t TNetXi::CreerArticle(void* AEnregistrement)
{
    uint32_t numero = 0;
    EssayerCreerArticle(AEnregistrement, numero).LeverSiEchec();
    return numero;
}

bool TNetXi::ModifierArticle(uint32_t ANumeroArticle, const void* AEnregistrement)
{
    // The interface's answer is True whenever it returns: a refusal raises.
    EssayerModifierArticle(ANumeroArticle, AEnregistrement).LeverSiEchec();
    return true;
}

bool TNetXi::SupprimerArticle(uint32_t ANumeroArticle)
{
    EssayerSupprimerArticle(ANumeroArticle).LeverSiEchec();
    return true;
}

TCompteRendu TNetXi::EssayerCreerArticle(void* AEnregistrement, uint32_t& ANumeroArticle)
{
    ANumeroArticle = 0;
    // The counter moves only once the article exists.
    const uint32_t ident = FTable->DernierIdent() + 1;
    FTable->AffecterIdent(AEnregistrement, ident);
    AvantOperation(TypeNetCommande::C, 0, AEnregistrement);
    const TResultatOperationXi creation = FTable->CreerAvecResultat(AEnregistrement);
    if (!creation.Fait()) {
        auto refus = CreerRef<TResultatBaseCreationImpossible>(this);
        if (creation.Etat == EtatXi_CreationRefusee && creation.HookRefus)
            refus->SetInfosIndex(TexteHook(creation.HookRefus));
        return TCompteRendu::Echec(Ref<IErreur>(refus));
    }
    const uint32_t numero = creation.Numero;
    FTable->SetDernierIdent(ident);
    JournaliserModificationArticle(TypeNetCommande::C, numero);
    if (FSession)
        FSession->Demarrer();
    ApresOperation(TypeNetCommande::C, numero);
    FTable->LireArticle(numero, AEnregistrement);
    ANumeroArticle = numero;
    return TCompteRendu::Succes();
}

TCompteRendu TNetXi::EssayerModifierArticle(uint32_t ANumeroArticle, const void* AEnregistrement)
{
    AvantOperation(TypeNetCommande::M, ANumeroArticle, AEnregistrement);
    const TResultatOperationXi modification = FTable->ModifierAvecResultat(ANumeroArticle, AEnregistrement);
    if (!modification.Fait()) {
        auto refus = CreerRef<TResultatBaseModificationImpossible>(this);
        if (modification.Etat == EtatXi_ModificationRefusee && modification.HookRefus)
            refus->SetInfosIndex(TexteHook(modification.HookRefus));
        return TCompteRendu::Echec(Ref<IErreur>(refus));
    }
    JournaliserModificationArticle(TypeNetCommande::M, ANumeroArticle);
    if (FSession)
        FSession->Demarrer();
    ApresOperation(TypeNetCommande::M, ANumeroArticle);
    return TCompteRendu::Succes();
}

bool TNetXi::SuppressionAcceptee(uint32_t ANumeroArticle) const
{
    TArticleXi_* article = FTable->ArticleOuNil(ANumeroArticle);
    if (!article)
        return false;
    for (THookXi* hook : FTable->Hooks())
        if (!hook->AccepterSuppression(ANumeroArticle, FTable->AdresseContenu(article)))
            return false;
    return true;
}

TCompteRendu TNetXi::EssayerSupprimerArticle(uint32_t ANumeroArticle)
{
    {
        // An exception of the announcement stops the deletion before anything changed.
        TTamponXi copie(FTable, true);
        FTable->LireArticle(ANumeroArticle, copie.Tampon);
        AvantOperation(TypeNetCommande::S, ANumeroArticle, copie.Tampon);
    }
    // The command is made while the article exists, and only for a deletion that will be done.
    if (!SuppressionAcceptee(ANumeroArticle)) {
        return TCompteRendu::Echec(Ref<IErreur>(CreerRef<TResultatBaseSuppressionImpossible>(this)));
    }
    JournaliserModificationArticle(TypeNetCommande::S, ANumeroArticle);
    if (!FTable->Supprimer(ANumeroArticle)) {
        return TCompteRendu::Echec(Ref<IErreur>(CreerRef<TResultatBaseSuppressionImpossible>(this)));
    }
    if (FSession)
        FSession->Demarrer();
    ApresOperation(TypeNetCommande::S, ANumeroArticle);
    return TCompteRendu::Succes();
}

void TNetXi::SignalerArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle)
{
    try {
        TraiterNumeroArticle(AGenre, ANumeroArticle);
    } catch (...) {
        // A notice is advice to the observers: the operation it announces has been made.
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi,
                                             QStringLiteral("SignalerArticle %1 %2").arg(GetNom()).arg(ANumeroArticle));
    }
}

void TNetXi::SignalerAvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle, const void* AEnregistrement)
{
    try {
        AvantOperation(AGenre, ANumeroArticle, AEnregistrement);
    } catch (...) {
        // A notice is advice to the observers: it must not stop the operation it announces.
        TTraceSimple::TracerExceptionIgnoree(
            NomTraceBaseXi, QStringLiteral("SignalerAvantOperation %1 %2").arg(GetNom()).arg(ANumeroArticle));
    }
}

// ---- commands --------------------------------------------------------------------------------

void TNetXi::AppliquerCommandeArticle(TConteneurParametre* AConteneur, TypeNetCommande AGenre, Ref<IErreur>& AErreur,
                                      uint32_t AIdent)
{
    AErreur = nullptr;
    if (!FTable)
        return;
    const bool lecture = EnLecture();
    uint32_t numero = 0;
    if (AGenre != TypeNetCommande::C) {
        numero = FTable->NumeroParIdent(AIdent);
        if (numero == 0)
            return;
    }
    if (!lecture)
        SignalerArticle(AGenre, numero);

    TTamponXi tampon(FTable, true);
    if (AGenre == TypeNetCommande::C)
        FTable->InitialiserContenu(tampon.Tampon);
    else
        FTable->LireArticle(numero, tampon.Tampon);
    if (AGenre != TypeNetCommande::S)
        ConteneurVersTable(AConteneur, tampon.Tampon, AErreur, AGenre);
    if (!lecture)
        SignalerAvantOperation(AGenre, numero, tampon.Tampon);

    // The refusal tells the table's status for this very operation, whether or not the table
    // keeps a current item (the thread's access state follows only the tables that do).
    auto refus = [&](const QString& AFormat, const TResultatOperationXi& AResultat) {
        AErreur = Erreur(Format(AFormat, {GetNom(), -AResultat.Etat}));
    };
    auto apresCreationOuModification = [&](uint32_t ANumero) {
        if (!lecture) {
            ApresOperation(AGenre, ANumero);
        } else {
            // While a base is read the replay is judged by the table's answer alone: the
            // post-read step only completes an article the table has already taken.
            Ref<IErreur> ignoree;
            ApresLectureArticle(AConteneur->FAdresseValeur, ANumero, ignoree, tampon.Tampon);
        }
    };
    switch (AGenre) {
    case TypeNetCommande::C: {
        const TResultatOperationXi creation = FTable->CreerAvecResultat(tampon.Tampon);
        if (!creation.Fait()) {
            refus(NetXi_RS_TraiterCommandeErreurCreation(), creation);
            break;
        }
        numero = creation.Numero;
        if (FTable->IdentDe(tampon.Tampon) > FTable->DernierIdent())
            FTable->SetDernierIdent(FTable->IdentDe(tampon.Tampon));
        apresCreationOuModification(numero);
        break;
    }
    case TypeNetCommande::M: {
        if (FTable->IdentDe(tampon.Tampon) > FTable->DernierIdent())
            FTable->SetDernierIdent(FTable->IdentDe(tampon.Tampon));
        const TResultatOperationXi modification = FTable->ModifierAvecResultat(numero, tampon.Tampon);
        if (!modification.Fait()) {
            refus(NetXi_RS_TraiterCommandeErreurModification(), modification);
            break;
        }
        apresCreationOuModification(numero);
        break;
    }
    case TypeNetCommande::S: {
        const TResultatOperationXi suppression = FTable->SupprimerAvecResultat(numero);
        if (!suppression.Fait()) {
            refus(NetXi_RS_TraiterCommandeErreurSuppression(), suppression);
            break;
        }
        if (!lecture)
            ApresOperation(TypeNetCommande::S, 0);
        break;
    }
    }
    if (!lecture && !AErreur)
        TraiterCommandeArticle(AGenre, numero);
}

void TNetXi::ArticleEnConteneur(uint32_t ANumeroArticle, uint32_t& AIdent, TConteneurParametre* AConteneur)
{
    AIdent = 0;
    TArticleXi_* article = FTable ? FTable->ArticleOuNil(ANumeroArticle) : nullptr;
    if (!article)
        return;
    const void* enregistrement = FTable->AdresseContenu(article);
    AIdent = FTable->IdentDe(enregistrement);
    // The container carries what the conversion could give: an article of a command is sent
    // as it is, and its reader reports what it cannot take.
    Ref<IErreur> ignoree;
    TableVersConteneur(enregistrement, AConteneur, ignoree, ANumeroArticle, true);
}

// ---- the dummy delegate ----------------------------------------------------------------------

uint32_t TPersistanceBidonPourIdentsAuto::CreerArticle(void* AEnregistrement)
{
    FTable->AffecterIdent(AEnregistrement, FTable->NouvelIdent());
    if (const uint32_t numero = FTable->Creer(AEnregistrement))
        return numero;
    FTable->SetDernierIdent(FTable->DernierIdent() - 1);
    throw EExceptionCreationImpossible(FTable);
}

bool TPersistanceBidonPourIdentsAuto::ModifierArticle(uint32_t ANumeroArticle, const void* AEnregistrement)
{
    if (!FTable->Modifier(ANumeroArticle, AEnregistrement))
        throw EExceptionModificationImpossible();
    return true;
}

bool TPersistanceBidonPourIdentsAuto::SupprimerArticle(uint32_t ANumeroArticle)
{
    if (!FTable->Supprimer(ANumeroArticle))
        throw EExceptionArticleInexistant(FTable, ANumeroArticle);
    return true;
}

QString TPersistanceBidonPourIdentsAuto::GetNom()
{
    return FTable->ClassName() + QStringLiteral("_tmp");
}

} // namespace orv
