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

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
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

// The records of a large batch are read on a thread of their own while this one converts and
// files those read before, so that the table's filing, which is this thread's alone, no longer
// waits for the decoding. The other thread reads the stream in its order, article after
// article, exactly as the loop on this thread would; this thread takes the articles in the same
// order, and the failure of an article's read is raised here, when its turn comes, once the
// articles before it are filed: the other thread stops there, and this one reads that article
// again itself, from its first byte, and the rest after it, as it always reads them: the same
// articles filed, the same errors, the same failure.
class TNetXi::TLectureEnAvance
{
public:
    struct TLu
    {
        TConteneurParametre* Conteneur = nullptr;
        // Stored as not written: no record follows its marker.
        bool NonEcrit = false;
        // Its read took no byte of the stream.
        bool SansProgres = false;
    };

    TLectureEnAvance(TNetXi& AItem, IFormatter* AFormateur, int32_t ANombre)
        : FItem(AItem), FFormateur(AFormateur), FNombre(ANombre), FNom(AItem.GetNom()),
          FArticlesParLot(std::max(1, std::min(ANombre, ArticlesParLotEnAvance())))
    {}

    // The records made and the other thread started; what a failure leaves, the destructor frees.
    void Demarrer(bool AAreneCompacts)
    {
        if (AAreneCompacts)
            FArene = std::make_unique<TAreneTextes>();
        std::vector<void*> enregistrements;
        for (TLot& lot : FLots) {
            lot.Lus.resize(size_t(FArticlesParLot));
            for (TLu& lu : lot.Lus) {
                lu.Conteneur = FItem.CreerConteneurNet();
                enregistrements.push_back(lu.Conteneur->FAdresseValeur);
            }
        }
        FPrepare = true;
        FItem.PreparerLectureEnAvance(enregistrements);
        FFil = std::thread([this] { Lire(); });
    }

    ~TLectureEnAvance()
    {
        Arreter();
        if (FPrepare)
            FItem.TerminerLectureEnAvance();
        for (TLot& lot : FLots)
            for (TLu& lu : lot.Lus)
                if (lu.Conteneur)
                    FItem.DetruireConteneurNet(lu.Conteneur);
    }

    TLectureEnAvance(const TLectureEnAvance&) = delete;
    TLectureEnAvance& operator=(const TLectureEnAvance&) = delete;

    // The next article in the stream's order; nil when its read failed: the other thread is
    // then stopped, and the stream back at the article's first byte.
    const TLu* Suivant()
    {
        TLot* lot = FCourant;
        if (lot != nullptr && FPosition == lot->Nombre) {
            if (lot->Echec)
                return Reprendre(*lot);
            {
                std::lock_guard verrou(FVerrou);
                ++FLotsRendus;
            }
            FChangement.notify_all();
            lot = nullptr;
        }
        if (lot == nullptr) {
            {
                std::unique_lock verrou(FVerrou);
                FChangement.wait(verrou, [&] { return FLotsRemplis > FLotsPris; });
            }
            lot = &FLots[FLotsPris % NombreLots];
            ++FLotsPris;
            FCourant = lot;
            FPosition = 0;
            if (lot->Nombre == 0 && lot->Echec)
                return Reprendre(*lot);
        }
        return &lot->Lus[size_t(FPosition++)];
    }

    // The other thread stopped and joined: the stream is this thread's again.
    void Arreter() noexcept
    {
        {
            std::lock_guard verrou(FVerrou);
            FArret = true;
        }
        FChangement.notify_all();
        if (FFil.joinable())
            FFil.join();
    }

private:
    static constexpr int NombreLots = 4;
    struct TLot
    {
        std::vector<TLu> Lus;
        int32_t Nombre = 0;
        // The read of the article that follows the lot's last one failed; where it starts.
        bool Echec = false;
        int64_t DebutEchec = 0;
    };

    const TLu* Reprendre(const TLot& ALot)
    {
        const int64_t debut = ALot.DebutEchec;
        Arreter();
        FFormateur->GetFlux()->SetPosition(debut);
        return nullptr;
    }

    // The other thread: lots filled in turn until the articles are all read, a read fails or
    // this thread stops it.
    void Lire() noexcept
    {
        // What the reads make here (a failure's exception) stays here, or is handed over
        // through the lock.
        TPorteeComptageHorsThreadPrincipal comptage;
        TPorteeLectureTextes lectureTextes(FArene.get());
        TStream* flux = FFormateur->GetFlux();
        int32_t restants = FNombre;
        uint64_t rempli = 0;
        bool fini = false;
        while (restants > 0 && !fini) {
            {
                std::unique_lock verrou(FVerrou);
                FChangement.wait(verrou, [&] { return FArret || rempli - FLotsRendus < NombreLots; });
                if (FArret)
                    return;
            }
            TLot& lot = FLots[rempli % NombreLots];
            lot.Nombre = 0;
            lot.Echec = false;
            while (lot.Nombre < FArticlesParLot && restants > 0) {
                TLu& lu = lot.Lus[size_t(lot.Nombre)];
                const int64_t position = flux ? flux->GetPosition() : 0;
                try {
                    lu.NonEcrit = !FItem.LireMarqueur(FFormateur, FNom);
                    if (!lu.NonEcrit)
                        TransfererEnregistrement<EExceptionLectureFichier>(FFormateur, nullptr, [&] {
                            (void)FItem.LireEnregistrementDirect(FFormateur, lu.Conteneur->FAdresseValeur);
                        });
                } catch (...) {
                    lot.Echec = true;
                    lot.DebutEchec = position;
                    fini = true;
                    break;
                }
                lu.SansProgres = flux && flux->GetPosition() == position;
                ++lot.Nombre;
                --restants;
                // This thread raises there: nothing after it is read.
                if (lu.SansProgres) {
                    fini = true;
                    break;
                }
            }
            {
                std::lock_guard verrou(FVerrou);
                ++rempli;
                FLotsRemplis = rempli;
            }
            FChangement.notify_all();
        }
    }

    TNetXi& FItem;
    IFormatter* FFormateur;
    const int32_t FNombre;
    const QString FNom;
    const int32_t FArticlesParLot;
    // The compact texts the other thread reads are set side by side in blocks of its own.
    std::unique_ptr<TAreneTextes> FArene;
    std::array<TLot, NombreLots> FLots;
    std::mutex FVerrou;
    std::condition_variable FChangement;
    bool FPrepare = false;
    uint64_t FLotsRemplis = 0;
    uint64_t FLotsRendus = 0;
    bool FArret = false;
    // This thread's side.
    uint64_t FLotsPris = 0;
    TLot* FCourant = nullptr;
    int32_t FPosition = 0;
    std::thread FFil;
};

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
    const TypeOptionsStockageNet& options = OptionsStockage();
    const bool enAvance = FTable != nullptr && flux != nullptr && FFormateurDirect != nullptr && !options.Chiffre &&
                          !options.LectureEcritureSpecifique && FNombreArticles >= std::max(1, FSeuilLectureEnAvance) &&
                          LectureEnAvancePossible();
    {
        TPorteeLectureTextes lectureTextes(FTextesRecurrents ? FTextesRecurrents->AreneCompacts() : nullptr);
        // Declared after the batch's end: the other thread is joined first, however the loop ends.
        std::unique_ptr<TLectureEnAvance> lecture;
        if (enAvance) {
            lecture = std::make_unique<TLectureEnAvance>(*this, AFormateur, FNombreArticles);
            lecture->Demarrer(FTextesRecurrents && FTextesRecurrents->AreneCompacts());
        }
        const QString nom = GetNom();
        for (int32_t i = 0; i < FNombreArticles; ++i) {
            Ref<IErreur> erreur;
            bool sansProgres = false;
            const TLectureEnAvance::TLu* lu = lecture ? lecture->Suivant() : nullptr;
            if (lu == nullptr)
                lecture.reset();
            if (lu != nullptr) {
                sansProgres = lu->SansProgres;
                if (lu->NonEcrit) {
                    erreur = Erreur(Format(NetXi_RS_ArticleNonEcrit(), {nom}));
                } else {
                    FLuDirectement = lu->Conteneur->FAdresseValeur;
                    auto oublierLecture = qScopeGuard([this] { FLuDirectement = nullptr; });
                    RangerArticle(lu->Conteneur, nom, erreur);
                }
            } else {
                const int64_t position = flux ? flux->GetPosition() : 0;
                LireArticle(AFormateur, erreur);
                sansProgres = flux && flux->GetPosition() == position;
            }
            if (erreur)
                AjouterAErreurFmt(erreur.get(), AErreur, NetXi_RS_ErreurChargement(), {GetNom()});
            // An article that took no byte leaves every next one at the same place: the reader
            // and the stream no longer agree.
            if (sansProgres)
                throw EExceptionLectureFichier(ResultatErreur(Format(NetXi_RS_MarqueurNonVerifie(), {GetNom()})));
        }
        if (lecture)
            lecture->Arreter();
    }
    FFormateurDirect = nullptr;
    FTextesRecurrents.reset();
    lotFini = true;
    return !FTable || FTable->FinLot().empty();
}

bool TNetXi::LireMarqueur(IFormatter* AFormateur, const QString& ANom) const
{
    if (!OptionsStockage().AvecMarqueur)
        return true;
    uint32_t marqueur = 0;
    const bool lu = TransfertComplet([&] { return AFormateur->ReadLongWord(marqueur); });
    if (lu && marqueur == MarqueurArticleNonEcrit)
        return false;
    // The stream position can no longer be trusted.
    if (!lu || marqueur != MarqueurArticleEcrit)
        throw EExceptionLectureFichier(ResultatErreur(Format(NetXi_RS_MarqueurNonVerifie(), {ANom})));
    return true;
}

void TNetXi::LireArticle(IFormatter* AFormateur, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString nom = GetNom();
    if (!LireMarqueur(AFormateur, nom)) {
        AErreur = Erreur(Format(NetXi_RS_ArticleNonEcrit(), {nom}));
        return;
    }
    auto oublierLecture = qScopeGuard([this] { FLuDirectement = nullptr; });
    LireEnregistrement(AFormateur, ConteneurNet());
    RangerArticle(ConteneurNet(), nom, AErreur);
}

void TNetXi::RangerArticle(TConteneurParametre* AConteneur, const QString& ANom, Ref<IErreur>& AErreur)
{
    // Without a table the record is read to keep the stream in step, and dropped.
    if (!FTable)
        return;
    const QString& nom = ANom;
    TTamponXi tampon(FTable, true);
    InitialiserPourLecture(tampon.Tampon);
    try {
        Ref<IErreur> erreurConversion;
        ConteneurVersTable(AConteneur, tampon.Tampon, erreurConversion, TypeNetCommande::C);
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
        ApresLectureArticle(AConteneur->FAdresseValeur, numero, erreurApres, tampon.Tampon);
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
