/*
 * Carries orders between programs and runs them on either side. TOrdreReseau::Executer picks a
 * behaviour class, then either runs Traiter in place or hands the order to the interlocutor's
 * synchronous or asynchronous interface. The same field methods serve for writing and for reading,
 * so both ends keep one layout. An order re-created on reception must have its request fields read
 * before Traiter, since exceptions and notifications take what they act on from those fields.
 * Unusable behaviours or objects come back as an error result in AReponse, whereas abstract
 * operations raise.
 */
#include "network/OrdreReseau.h"

#include "platform/text/Format.h"
#include "serialisation/CustomFormateur.h"
#include "serialisation/Erreur.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/NetBase.h"

namespace orv {

namespace {

Ref<IResultat> ResultatErreur(const QString& AMessage)
{
    return Ref<IResultat>(CreerRef<TErreur>(AMessage));
}

// The walk of one mode's fields in one direction.
template <class F>
void Parcourir(TypeSensChamps ASens, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat, F&& ATransfert)
{
    // The field walker lives for one call only, so no direction or format is kept between two
    // passes over the same order.
    TChampsPersistants champs(ASens, AFormateur, AFormat);
    ATransfert(champs);
}

} // namespace

// --- behaviours ---------------------------------------------------------------------------

void TComportementCS::Executer(TObject*, IInterlocuteur*, int32_t, Ref<IResultat>&)
{
    // Reached when TComportementCS itself is given as the behaviour, because its own table points
    // here.
    throw EAbstractError();
}

void TComportementCS::ExecuterComportement(TClass AComportement, TObject* AOrdre, IInterlocuteur* AInterlocuteur,
                                           int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse)
{
    // Static methods can't be virtual, so the dispatch goes through the table attached to the
    // class reference. A nil class, a class without a table and a table without an operation all
    // end in the same EAbstractError.
    const TableClasse* table = AComportement ? AComportement->TableDe<TableClasse>() : nullptr;
    if (table == nullptr || table->Executer == nullptr)
        throw EAbstractError();
    table->Executer(AOrdre, AInterlocuteur, AAutorisationsSpeciales, AReponse);
}

namespace {

// The network interlocutor's side of a sending behaviour, or the error result naming the
// behaviour it lacks.
template <class IComportement>
void ExecuterSurInterlocuteur(TClass AComportement, TObject* AOrdre, IInterlocuteur* AInterlocuteur,
                              int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    // Without an interlocutor nothing is sent and the answer stays nil: the caller gets no error
    // result to tell it so.
    if (AInterlocuteur == nullptr)
        return;
    Ref<IComportement> comportement = Supports<IComportement>(AInterlocuteur);
    auto* ordre = dynamic_cast<TOrdreReseau*>(AOrdre);
    // The missing behaviour is tested before the order's type, so when both are wrong the error
    // names the behaviour.
    if (!comportement) {
        AReponse = ResultatErreur(Format(OrdreReseau_RS_ComportementNonImplemente_S(), {AComportement->Nom}));
        return;
    }
    if (ordre == nullptr) {
        AReponse = ResultatErreur(
            Format(OrdreReseau_RS_PasUnOrdreReseau_S(), {AOrdre ? AOrdre->ClassName() : QStringLiteral("nil")}));
        return;
    }
    comportement->Executer(ordre, AAutorisationsSpeciales, AReponse);
}

} // namespace

void TComportementSynchrone::Executer(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                                      Ref<IResultat>& AReponse)
{
    // Classe() is this class, whatever descendant was asked for; it serves only for the name in
    // the error text.
    ExecuterSurInterlocuteur<IComportementSynchrone>(Classe(), AOrdre, AInterlocuteur, AAutorisationsSpeciales,
                                                     AReponse);
}

void TComportementAsynchrone::Executer(TObject* AOrdre, IInterlocuteur* AInterlocuteur, int32_t AAutorisationsSpeciales,
                                       Ref<IResultat>& AReponse)
{
    ExecuterSurInterlocuteur<IComportementAsynchrone>(Classe(), AOrdre, AInterlocuteur, AAutorisationsSpeciales,
                                                      AReponse);
}

void TComportementLocal::Executer(TObject* AOrdre, IInterlocuteur*, int32_t, Ref<IResultat>& AReponse)
{
    // The interlocutor and the special authorisations play no part here. Cleared first, so a
    // Traiter that sets no answer leaves nil and not the caller's former result.
    AReponse = nullptr;
    if (auto* ordre = dynamic_cast<TOrdreReseau*>(AOrdre)) {
        ordre->ExecuterLocalement(AReponse);
        return;
    }
    AReponse = ResultatErreur(
        Format(OrdreReseau_RS_PasUnOrdreReseau_S(), {AOrdre ? AOrdre->ClassName() : QStringLiteral("nil")}));
}

// --- TOrdreReseau ---------------------------------------------------------------------------

TOrdreReseau::TOrdreReseau(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation) {}

TOrdreReseau::TOrdreReseau(IInterlocuteur* AInterlocuteur) : TObjetSerialisable(false), FInterlocuteur(AInterlocuteur)
{}

void TOrdreReseau::Traiter(Ref<IResultat>&)
{
    throw EAbstractError();
}

void TOrdreReseau::TransfererModeRequete(TChampsPersistants& AChamps)
{
    // Read and written first, before the fields of descendants; moving it would shift every
    // request that follows on the wire.
    AChamps.Champ(QStringLiteral("ReponseAttendue"), FReponseAttendue);
}

void TOrdreReseau::TransfererModeReponse(TChampsPersistants& AChamps)
{
    // An object that is no result fails the reading (EIntfCastError); "NIL" is no answer.
    AChamps.Objet(QStringLiteral("Reponse"), FReponse, TypeLectureObjet::loExige);
}

void TOrdreReseau::EcrireModeRequete(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // The lambda calls a virtual method, so the fields of the order's actual class are walked even
    // though this method isn't overridden for it.
    Parcourir(TypeSensChamps::scEcriture, AFormateur, AFormat,
              [this](TChampsPersistants& A) { TransfererModeRequete(A); });
}

void TOrdreReseau::LireModeRequete(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    Parcourir(TypeSensChamps::scLecture, AFormateur, AFormat,
              [this](TChampsPersistants& A) { TransfererModeRequete(A); });
}

void TOrdreReseau::EcrireModeReponse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    Parcourir(TypeSensChamps::scEcriture, AFormateur, AFormat,
              [this](TChampsPersistants& A) { TransfererModeReponse(A); });
}

void TOrdreReseau::LireModeReponse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    Parcourir(TypeSensChamps::scLecture, AFormateur, AFormat,
              [this](TChampsPersistants& A) { TransfererModeReponse(A); });
}

TClass TOrdreReseau::GetComportement(TClass AComportement) const
{
    if (AComportement)
        return AComportement;
    return FInterlocuteur ? FInterlocuteur->GetComportementParDefaut() : nullptr;
}

void TOrdreReseau::Executer(TClass AComportement, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse)
{
    TClass comportement = GetComportement(AComportement);
    AReponse = nullptr;
    if (comportement == nullptr)
        return;
    // The byte the request carries holds only for this execution.
    struct TRestauration
    {
        // A reference to the live field beside a copy of its former value. The copy is taken
        // before the field is overwritten below, and the destructor puts it back even when the
        // execution raises.
        bool& Valeur;
        bool Avant;
        ~TRestauration() { Valeur = Avant; }
    } restauration{FReponseAttendue, FReponseAttendue};
    // Either reason is enough. A TCommandeReseau has FSynchrone false, so it gives false when sent
    // asynchronously and true through TComportementSynchrone; an order left at the default true
    // gives true with both.
    FReponseAttendue = FSynchrone || comportement->InheritsFrom(TComportementSynchrone::Classe());
    if (comportement->InheritsFrom(TComportementLocal::Classe()))
        ExecuterLocalement(AReponse);
    else
        TComportementCS::ExecuterComportement(comportement, this, FInterlocuteur.get(), AAutorisationsSpeciales,
                                              AReponse);
}

void TOrdreReseau::ExecuterLocalement(Ref<IResultat>& AReponse)
{
    // The answer is stored before the second hook so that the hook can read it through Reponse().
    // If Traiter raises, FReponse keeps its earlier value and ApresTraitementLocal is not called.
    AvantTraitementLocal();
    Traiter(AReponse);
    FReponse = AReponse;
    ApresTraitementLocal();
}

void TOrdreReseau::GetReponseParDefaut(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
}

QString TOrdreReseau::GetNomOrdre() const
{
    return ClassName();
}

void TOrdreReseau::DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo)
{
    TCustomInstanciateur::Attacher<TInstanciateurOrdreReseau>(AClasse, AMetaInfo);
    TCustomInstanciateur::Attacher<TInstanciateurOrdreReseau>(AClasse, AMetaInfo, IInstanciateurObjetSerialisable::IID);
}

// --- TCommandeReseau, TRequeteReseau ----------------------------------------------------------

TCommandeReseau::TCommandeReseau(bool AAutoLiberation) : TOrdreReseau(AAutoLiberation)
{
    // The parent's member initialiser has already set this to true, so it is lowered in the body,
    // once the parent is built. Both constructors must do it, or re-created commands would differ
    // from sent ones.
    FSynchrone = false;
}

TCommandeReseau::TCommandeReseau(IInterlocuteur* AInterlocuteur) : TOrdreReseau(AInterlocuteur)
{
    FSynchrone = false;
}

Ref<IBaseDeDonnees> TRequeteReseau::GetBaseLocale()
{
    return nullptr;
}

// Only the default choice is changed: a behaviour named by the caller is obeyed even when the base
// is here. With a nil or client base, AComportement stays nil and the parent falls back on the
// interlocutor's default.
void TRequeteReseau::Executer(TClass AComportement, int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse)
{
    // A base that is here and is no client's copy answers the request itself.
    if (AComportement == nullptr)
        if (Ref<IBaseDeDonnees> base = GetBaseLocale(); base && !base->EstClient())
            AComportement = TComportementLocal::Classe();
    TOrdreReseau::Executer(AComportement, AAutorisationsSpeciales, AReponse);
}

// --- TOrdreDeclencherException ----------------------------------------------------------------

TOrdreDeclencherException::TOrdreDeclencherException(bool AAutoLiberation) : TCommandeReseau(AAutoLiberation) {}

TOrdreDeclencherException::TOrdreDeclencherException(const Exception& AException, IInterlocuteur* AInterlocuteur)
    : TCommandeReseau(AInterlocuteur)
{
    if (auto* serialisable = dynamic_cast<const EExceptionSerialisable*>(&AException)) {
        // Borrowed, not copied: the const is cast away because the field also holds owned
        // exceptions, and the flag keeps the destructor from freeing this one.
        FException = const_cast<EExceptionSerialisable*>(serialisable);
        FExceptionNonPossedee = true;
    } else {
        // The original class is lost here; only its message travels.
        FException = Creer<EExceptionSerialisable>(AException.Message());
        FExceptionNonPossedee = false;
    }
}

TOrdreDeclencherException::~TOrdreDeclencherException()
{
    LibererException();
}

void TOrdreDeclencherException::LibererException()
{
    if (!FExceptionNonPossedee)
        TObject::Free(FException);
    // Resetting the flag along with the pointer means that whatever is stored next counts as
    // owned, which the reading below relies on.
    FException = nullptr;
    FExceptionNonPossedee = false;
}

void TOrdreDeclencherException::TransfererException(TChampsPersistants& AChamps)
{
    IFormatter* formateur = AChamps.Formateur();
    if (!AChamps.EnLecture()) {
        formateur->EcrireObjet(FException, AChamps.Format());
        return;
    }
    // Only an exception can be created here: another class named by the stream is refused
    // before anything is made.
    TObjetPossede<EExceptionSerialisable> lue = LireObjetDe<EExceptionSerialisable>(formateur, AChamps.Format());
    // The old exception is let go only once the new one is fully read, so a failing read leaves
    // the order as it was. After release() the order owns the new one, the flag being false again.
    LibererException();
    FException = lue.release();
}

void TOrdreDeclencherException::TransfererModeRequete(TChampsPersistants& AChamps)
{
    // The parent's fields go first, so the stream holds the answer-awaited byte and then the
    // exception.
    TCommandeReseau::TransfererModeRequete(AChamps);
    TransfererException(AChamps);
}

void TOrdreDeclencherException::TransfererModeReponse(TChampsPersistants& AChamps)
{
    TCommandeReseau::TransfererModeReponse(AChamps);
    TransfererException(AChamps);
}

void TOrdreDeclencherException::Lever()
{
    // The exception is raised as a copy of its own class; the order still frees what it owns.
    if (FException)
        FException->Relancer();
    // Covers an order holding no exception, such as one re-created but not yet read: Lever still
    // raises and never returns to Traiter.
    throw EExceptionSerialisable();
}

void TOrdreDeclencherException::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    Lever();
}

void TOrdreDeclencherException::GetReponseParDefaut(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    Lever();
}

// --- TNotificationsReseau ---------------------------------------------------------------------

void TNotificationsReseau::TransfererModeRequete(TChampsPersistants& AChamps)
{
    TCommandeReseau::TransfererModeRequete(AChamps);
    IFormatter* formateur = AChamps.Formateur();
    // Must come before the writing branch, which would empty FCommandes. The number counts all
    // commands, diffused or not: with three held and two meant for clients, the trace shows 3.
    if (AChamps.EnTrace()) {
        int32_t nombre = int32_t(FCommandes.size());
        AChamps.Champ(QStringLiteral("NombreCommandes"), nombre);
        return;
    }
    if (!AChamps.EnLecture()) {
        QByteArray octets;
        for (const TypeCommandeSerialisee& commande : FCommandes)
            if (commande.Actions.Contient(TypeActionCommandeSerialisee::ACS_DiffusionClient))
                octets.append(reinterpret_cast<const char*>(commande.Flux.data()), commande.Flux.Length());
        // Length of the joined bytes, not a number of commands. Streams of 10 and 6 bytes with an
        // undiffused one of 4 between them give 16, then 16 bytes with no separator added.
        int32_t taille = int32_t(octets.size());
        AChamps.Nombre(taille, 1);
        formateur->WriteBuffer(octets.constData(), taille);
        // The commands go once: a second writing sends none.
        FCommandes.clear();
        return;
    }
    // Both are reset before any early return, so an order read a second time without a database
    // can't replay what the first reading left.
    FLecteurCommandes = nullptr;
    FFluxRecu = TByteDynArray();
    Ref<IContexteSerialisation> contexte = formateur->GetContexte();
    if (!contexte)
        return;
    TNetBase* base = nullptr;
    try {
        base = dynamic_cast<TNetBase*>(contexte->GetObjetNomme(QStringLiteral("NetBase")));
    } catch (const EListError&) {
        // A context without a database: there is nothing to replay the commands on, and
        // nothing more is read.
        return;
    }
    if (base == nullptr)
        return;
    // Borrowed from the base, and never freed by this class.
    FLecteurCommandes = base->GetLectureEcritureCommandes();
    int32_t taille = 0;
    AChamps.Nombre(taille, 1);
    TByteDynArray flux(taille);
    if (taille > 0)
        formateur->ReadBuffer(flux.DonneesPrivees(), taille);
    // Assigned after the whole read: if ReadBuffer raises, FFluxRecu is still empty and Traiter
    // does nothing.
    FFluxRecu = flux;
}

void TNotificationsReseau::Traiter(Ref<IResultat>& AReponse)
{
    // Zero bytes is a normal case, for instance when no command was meant for clients. AReponse is
    // then left untouched.
    if (FFluxRecu.Length() == 0 || FLecteurCommandes == nullptr)
        return;
    Ref<IErreur> erreur;
    FLecteurCommandes->LireCommandes(TOpenArray<uint8_t>(FFluxRecu), erreur);
    if (erreur)
        AReponse = Ref<IResultat>(erreur);
}

// --- diffusion ----------------------------------------------------------------------------

void DiffuserCommandesModification(int32_t ANotificateur, const std::vector<TypeCommandeSerialisee>& ACommandes)
{
    Ref<IInterlocuteur> interlocuteur = GetInterlocuteurRecense(IdentifiantInterlocuteurNotifications);
    TObjetPossede<TNotificationsReseau> notifications(Creer<TNotificationsReseau>(interlocuteur.get()));
    // The order takes its own copy, so the clearing done when it is written doesn't touch the
    // caller's list.
    notifications->SetCommandes(ACommandes);
    // Nobody waits for a diffusion: its answer, always nil asynchronously, is not looked at.
    Ref<IResultat> reponse;
    // ANotificateur travels in the place of the special authorisations. The behaviour is named
    // outright, so the interlocutor's default isn't consulted, and the answer-awaited byte is
    // false.
    notifications->Executer(TComportementAsynchrone::Classe(), ANotificateur, reponse);
}

// GetMetaInfoClasse is called for its effect and its result is dropped. Order classes defined
// elsewhere are not covered by this list.
void InitialiserUniteOrdreReseau()
{
    // Orders are re-created by class name: the names must be known before the first frame.
    for (TClass classe : {TOrdreReseau::Classe(), TCommandeReseau::Classe(), TRequeteReseau::Classe(),
                          TOrdreDeclencherException::Classe(), TNotificationsReseau::Classe()})
        TObjetSerialisable::GetMetaInfoClasse(classe);
}

} // namespace orv
