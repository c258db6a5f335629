/*
 * Describes invokable services at run time: a service holds its methods, a method its parameter
 * list, and a parameter its place in the call frame plus the serialiser that does the work on its
 * value. For a call, the method is found by index or name, then its parameters give or set value
 * addresses in the TCadreAppel and pass containers, formatters and copies on to their serialisers.
 * Service, method, list and parameter have one TransfererChamps apiece, which fixes the field
 * order of the stored form from the service down to its parameters. Reading cuts a description's
 * links to native code, so what comes from a stream cannot locate values in a frame. A parameter
 * list either owns its descriptions or borrows those of another list, one flag deciding for the
 * whole list.
 */
#include "serialisation/InfoServiceInvocable.h"

#include "platform/text/Collation.h"
#include "serialisation/ChampsPersistants.h"

namespace orv {

namespace {

// Names match by locale collation without regard to case, so "Somme" finds "SOMME"; parameter and
// method lookups both rely on it.
bool MemeNom(const QString& AGauche, const QString& ADroite)
{
    return CompareStringLocale(AGauche, ADroite, NORM_IGNORECASE) == 0;
}

// The fewest bytes a description takes in the binary formats, every string (names, the class
// name of a serialiser) being empty: a parameter is a name, an offset, the modes, a serialiser
// and two Booleans; a method a name, three 32-bit values, a Boolean and its parameter count.
constexpr int32_t TailleMinimaleParametre = 4 + 4 + 1 + 4 + 1 + 1;
// The sums are 15 bytes for a parameter and 21 for a method, the terms standing in the order in
// which the two TransfererChamps move their fields. A field added or removed there changes the sum
// here.
constexpr int32_t TailleMinimaleMethode = 4 + 4 + 1 + 4 + 4 + 4;

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TInfoParametreServiceInvocable::DefinirPlaceNative(TypePlaceNative APlace, int32_t AIndice)
{
    // The index counts only for pnParametre; the other places ignore it.
    FPlace = APlace;
    FIndice = AIndice;
}

// Answers where the value lies in the frame, not the value itself. The stack size argument is
// unused: the place and the index are enough. The address answered is never null, since an empty
// slot raises EInvalidPointer.
void* TInfoParametreServiceInvocable::GetAdresseValeurSurPile(TCadreAppel* APtrPile, int32_t) const
{
    void* adresse = nullptr;
    switch (FPlace) {
    case TypePlaceNative::pnResultat: adresse = APtrPile->Resultat; break;
    case TypePlaceNative::pnStatut: adresse = APtrPile->Statut; break;
    case TypePlaceNative::pnParametre:
        // The array and both ends of the range are checked before the slot is read: with 3
        // parameters, indexes 0 to 2 pass and 3 raises.
        if (APtrPile->Parametres == nullptr || FIndice < 0 || FIndice >= APtrPile->NombreParametres)
            throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
        adresse = APtrPile->Parametres[FIndice];
        break;
    // A description read from a stream ends here, because TransfererChamps gave it pnAucune.
    default: throw Exception(InfoServiceInvocable_RS_PlaceNonNative_S().arg(FNom));
    }
    // Applies to the result and the status too: a frame prepared without them is refused here
    // rather than failing later at the first access.
    if (adresse == nullptr)
        throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
    return adresse;
}

// The counterpart of GetAdresseValeurSurPile, with the same places and the same index check. The
// address itself is not tested: a null one is stored, and the getter then raises on it.
void TInfoParametreServiceInvocable::SetAdresseValeurSurPile(TCadreAppel* APtrPile, int32_t, void* AAdresse) const
{
    switch (FPlace) {
    case TypePlaceNative::pnResultat: APtrPile->Resultat = AAdresse; break;
    case TypePlaceNative::pnStatut: APtrPile->Statut = static_cast<HRESULT*>(AAdresse); break;
    case TypePlaceNative::pnParametre:
        if (APtrPile->Parametres == nullptr || FIndice < 0 || FIndice >= APtrPile->NombreParametres)
            throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
        APtrPile->Parametres[FIndice] = AAdresse;
        break;
    default: throw Exception(InfoServiceInvocable_RS_PlaceNonNative_S().arg(FNom));
    }
}

bool TInfoParametreServiceInvocable::RetourSurPlace() const
{
    // Equality, not inclusion: a parameter that is only incoming or only outgoing gives False, and
    // so does a set holding a further mode beside these two.
    return FModes == TypeModesParametre{TypeModeParametre::mpEntrant, TypeModeParametre::mpSortant};
}

// The pointer is borrowed from FSerialisateur, which keeps the reference; it should not be kept
// across a SetSerialisateur. Every method that needs the serialiser passes through here, so a
// description without one raises an error naming the parameter instead of dereferencing nil.
ISerialisateurParametre* TInfoParametreServiceInvocable::Serialisateur() const
{
    if (!FSerialisateur)
        throw Exception(InfoServiceInvocable_RS_SansSerialisateur_S().arg(FNom));
    return FSerialisateur.get();
}

// The container comes from the serialiser in place at this moment, and DetruireConteneurEx asks
// for the serialiser again. Replacing the serialiser between the two would hand the container to
// one that did not make it.
TConteneurParametre* TInfoParametreServiceInvocable::CreerConteneurEx() const
{
    return Serialisateur()->CreerConteneur(FNom);
}

void TInfoParametreServiceInvocable::DetruireConteneurEx(TConteneurParametre* AConteneur, bool ALibererValeur) const
{
    // The description's flag can only withhold a release, never cause one: True from the caller
    // becomes False when FNePasLibererLaValeur is set, and False stays False. CopierMemoireEx and
    // ReinitialiserMemoireEx combine the two in the same way.
    Serialisateur()->DetruireConteneur(AConteneur, ALibererValeur && !FNePasLibererLaValeur);
}

void TInfoParametreServiceInvocable::LireAutresParametresSurPileEx(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                   TConteneurParametre* AConteneur) const
{
    Serialisateur()->LireAutresParametresSurPile(APtrPile, ATaillePile, AConteneur);
}

void TInfoParametreServiceInvocable::EcrireAutresParametresSurPileEx(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                     TConteneurParametre* AConteneur) const
{
    Serialisateur()->EcrireAutresParametresSurPile(APtrPile, ATaillePile, AConteneur);
}

void TInfoParametreServiceInvocable::CopierMemoireEx(const void* APtrSrc, void* APtrDst, bool ALibererDst) const
{
    // The flag bears on the destination alone; the source is read only.
    Serialisateur()->CopierMemoire(APtrSrc, APtrDst, ALibererDst && !FNePasLibererLaValeur);
}

void TInfoParametreServiceInvocable::ReinitialiserMemoireEx(void* APtrValeur, bool ALibererValeur) const
{
    Serialisateur()->ReinitialiserMemoire(APtrValeur, ALibererValeur && !FNePasLibererLaValeur);
}

void TInfoParametreServiceInvocable::ConteneurVersFormateurEx(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                              bool ASurPlace) const
{
    Serialisateur()->ConteneurVersFormateur(AConteneur, AFormateur, ASurPlace);
}

void TInfoParametreServiceInvocable::FormateurVersConteneurEx(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                              bool ASurPlace) const
{
    Serialisateur()->FormateurVersConteneur(AConteneur, AFormateur, ASurPlace);
}

void TInfoParametreServiceInvocable::ValeurVersFormateurEx(const void* AValeur, TConteneurParametre* AConteneur,
                                                           IFormatter* AFormateur, bool ASurPlace) const
{
    // The value is copied, when it is, without release: the description's flag does not apply.
    Serialisateur()->ValeurVersFormateur(AValeur, AConteneur, AFormateur, ASurPlace);
}

void TInfoParametreServiceInvocable::FormateurVersValeurEx(void* AValeur, TConteneurParametre* AConteneur,
                                                           IFormatter* AFormateur, bool ASurPlace) const
{
    Serialisateur()->FormateurVersValeur(AValeur, AConteneur, AFormateur, ASurPlace);
}

int32_t TInfoParametreServiceInvocable::TailleMemoireEx() const
{
    return Serialisateur()->TailleMemoire();
}

int32_t TInfoParametreServiceInvocable::TailleSurPile() const
{
    // Rounds up to a multiple of 4 by integer division: 1 gives 4, 4 stays 4, 5 gives 8, and 0
    // stays 0.
    return (TailleMemoireEx() + 3) / 4 * 4;
}

// While the present serialiser has a native type, its replacement must answer the same one, and
// nil is refused. With no serialiser yet, or one without a native type, anything is accepted, nil
// included.
void TInfoParametreServiceInvocable::SetSerialisateur(const Ref<ISerialisateurParametre>& ASerialisateur)
{
    // A serialiser that moves values here must move values of the type the frames hold.
    if (FSerialisateur && FSerialisateur->GetTypeNatif() != nullptr &&
        (!ASerialisateur || ASerialisateur->GetTypeNatif() != FSerialisateur->GetTypeNatif()))
        throw EArgumentException(InfoServiceInvocable_RS_SerialisateurIncompatible_S().arg(FNom));
    // Reached only after the check, so a refused replacement leaves the former serialiser in
    // place.
    FSerialisateur = ASerialisateur;
}

void TInfoParametreServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    // What is read describes calls but never drives one; first, so that a read that fails
    // halfway leaves nothing that could.
    if (AChamps.EnLecture())
        DefinirPlaceNative(TypePlaceNative::pnAucune, 0);
    AChamps.Trace(QStringLiteral("Classe"), ClassName());
    // The order of these calls is the stored format, since formatters read values back in the
    // order they were written. Moving a line makes descriptions already written unreadable.
    AChamps.Champ(QStringLiteral("Nom"), FNom);
    AChamps.Champ(QStringLiteral("Offset"), FOffset);
    AChamps.Champ(QStringLiteral("Modes"), FModes);
    AChamps.Objet(QStringLiteral("Serialisateur"), FSerialisateur, TypeLectureObjet::loExige);
    AChamps.Champ(QStringLiteral("NePasLibererLaValeur"), FNePasLibererLaValeur);
    AChamps.Champ(QStringLiteral("PlusieursParametres"), FPlusieursParametres);
}

void TInfoParametreServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const
{
    TChampsPersistants::Ecrire(*this, AFormateur, AFormat);
}

void TInfoParametreServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Lire(*this, AFormateur, AFormat);
}

void TInfoParametreServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur,
                                                         TypeClasseFormatSerialisation AFormat) const
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

// ---------------------------------------------------------------------------------------------
// Parameter lists

TypeListeInfoParametresServiceInvocable&
TypeListeInfoParametresServiceInvocable::operator=(const TypeListeInfoParametresServiceInvocable& AAutre)
{
    // Without this test, assigning a list to itself would empty it before the copy.
    if (this != &AAutre) {
        Vider();
        FInfoParametres = AAutre.FInfoParametres;
        // Only the pointers are copied, so the descriptions still belong to their former owner,
        // which must outlive this list. Left True, the flag would have them freed twice.
        FProprietaireInfoParametres = false;
    }
    return *this;
}

int32_t TypeListeInfoParametresServiceInvocable::CreerInfoParametres(int32_t ANombre)
{
    // The index of the first description added: with 2 in the list and ANombre at 3, the answer is
    // 2 and the new ones stand at 2 to 4.
    int32_t premier = Nombre();
    // The flag covers the whole list, so pointers that were already in it count as owned from now
    // on.
    FProprietaireInfoParametres = true;
    // A negative count is brought to 0 before the conversion to size_t, which would otherwise turn
    // it into a huge size; the loop below then adds nothing.
    FInfoParametres.reserve(FInfoParametres.size() + size_t(std::max(ANombre, 0)));
    for (int32_t i = 0; i < ANombre; ++i)
        FInfoParametres.push_back(Creer<TInfoParametreServiceInvocable>());
    return premier;
}

void TypeListeInfoParametresServiceInvocable::AjouterInfoParametre(TInfoParametreServiceInvocable* AInfoParametre)
{
    // Ownership is left as it stands: an owning list will free this description in Vider, a
    // borrowing one will not.
    FInfoParametres.push_back(AInfoParametre);
}

void TypeListeInfoParametresServiceInvocable::Vider()
{
    // A borrowing list merely forgets its pointers. The ownership flag is kept, so whoever refills
    // the list sets it anew when it must change.
    if (FProprietaireInfoParametres)
        for (TInfoParametreServiceInvocable* info : FInfoParametres)
            TObject::Free(info);
    FInfoParametres.clear();
}

void TypeListeInfoParametresServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    int32_t nombre = Nombre();
    // Writing, this gives the list's own count; reading, it replaces the count with the stored
    // one. The old descriptions go only afterwards, so an exception raised here leaves the list as
    // it was.
    AChamps.Nombre(nombre, TailleMinimaleParametre);
    if (AChamps.EnLecture()) {
        Vider();
        FProprietaireInfoParametres = true;
        FInfoParametres.reserve(size_t(nombre));
    }
    // Read, each description is made when its turn comes: a count with nothing behind it costs
    // nothing but the list.
    for (int32_t i = 0; i < nombre; ++i) {
        // The list was emptied above, so the description appended at turn i has index i. It joins
        // the list before its fields are read, and so is freed with the list even if that reading
        // raises.
        if (AChamps.EnLecture())
            CreerInfoParametres(1);
        AChamps.Element(QStringLiteral("Parametre"), *FInfoParametres[size_t(i)]);
    }
}

void TypeListeInfoParametresServiceInvocable::Serialiser(IFormatter* AFormateur,
                                                         TypeClasseFormatSerialisation AFormat) const
{
    TChampsPersistants::Ecrire(*this, AFormateur, AFormat);
}

void TypeListeInfoParametresServiceInvocable::Deserialiser(IFormatter* AFormateur,
                                                           TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Lire(*this, AFormateur, AFormat);
}

void TypeListeInfoParametresServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur,
                                                                  TypeClasseFormatSerialisation AFormat) const
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

// Resolves a dotted path and answers the descriptions met on it, the nested ones ahead of the one
// that contains them. For "client.ville", what the serialiser of "client" finds for "ville" comes
// first and "client" last. An unknown name at either level gives an empty list, not a partial
// path.
TypeListeInfoParametresServiceInvocable
TypeListeInfoParametresServiceInvocable::GetListeInfoParametreDeNom(const QString& ANom) const
{
    TypeListeInfoParametresServiceInvocable resultat;
    qsizetype point = ANom.indexOf(u'.');
    // Cut at the first point only: "a.b.c" looks for "a" here and leaves "b.c" to its serialiser.
    QString premier = point < 0 ? ANom : ANom.left(point);
    for (TInfoParametreServiceInvocable* info : FInfoParametres) {
        if (!MemeNom(info->FNom, premier))
            continue;
        if (point >= 0) {
            Ref<ISerialisateurAvecSousParametres> avecSousParametres =
                Supports<ISerialisateurAvecSousParametres>(info->FSerialisateur);
            // The first parameter of that name settles the search: if it has no sub-parameters, a
            // later one of the same name is not tried.
            if (!avecSousParametres)
                return resultat;
            avecSousParametres->GetListeInfoParametreDeNom(ANom.mid(point + 1), resultat);
            if (resultat.Nombre() == 0)
                return resultat;
        }
        resultat.AjouterInfoParametre(info);
        return resultat;
    }
    return resultat;
}

// ---------------------------------------------------------------------------------------------
// Methods

void TInfoMethodeServiceInvocable::NoterParametreInterface()
{
    // The offset is taken from the size before the interface's own 4 bytes are added: with
    // FTaillePile at 12, the offset becomes 20 and the size 16. Swapping the two lines would shift
    // the offset by 4.
    FOffsetInterface = FTaillePile + 8;
    FTaillePile += 4;
}

TInfoParametreServiceInvocable* TInfoMethodeServiceInvocable::GetInfoParametre(const QString& ANom) const
{
    TypeListeInfoParametresServiceInvocable liste = GetListeInfoParametreDeNom(ANom);
    // The first entry is the one the whole path names, since containing parameters are added after
    // what they contain.
    return liste.Nombre() > 0 ? liste[0] : nullptr;
}

TInfoParametreServiceInvocable* TInfoMethodeServiceInvocable::InfoParametreExistant(const QString& ANom) const
{
    TInfoParametreServiceInvocable* info = GetInfoParametre(ANom);
    // Turns nil into an exception, which lets the two accessors below dereference the answer
    // without a test.
    if (info == nullptr)
        throw EArgumentException(InfoServiceInvocable_RS_ParametreInconnu_SS().arg(FNom, ANom));
    return info;
}

Ref<ISerialisateurParametre> TInfoMethodeServiceInvocable::GetSerialisateurParametre(const QString& ANom) const
{
    // May be nil for a parameter that has no serialiser yet: the field is answered as it is,
    // without the check made in Serialisateur().
    return InfoParametreExistant(ANom)->FSerialisateur;
}

void TInfoMethodeServiceInvocable::SetSerialisateurParametre(const QString& ANom,
                                                             const Ref<ISerialisateurParametre>& ASerialisateur)
{
    // Goes through the parameter's own setter, so the native type check applies here too, also for
    // a nested parameter reached by a dotted name.
    InfoParametreExistant(ANom)->SetSerialisateur(ASerialisateur);
}

void TInfoMethodeServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    // Cleared before the first field is read, so that a reading that stops halfway does not leave
    // the native method tied to foreign data.
    if (AChamps.EnLecture())
        FMethodeNative = nullptr;
    AChamps.Trace(QStringLiteral("Classe"), ClassName());
    AChamps.Champ(QStringLiteral("Nom"), FNom);
    AChamps.Champ(QStringLiteral("TaillePile"), FTaillePile);
    AChamps.Champ(QStringLiteral("ResultatDansEax"), FResultatDansEax);
    AChamps.Champ(QStringLiteral("AutorisationsSpeciales"), FAutorisationsSpeciales);
    AChamps.Champ(QStringLiteral("OffsetInterface"), FOffsetInterface);
    // The list moves its own count and then its parameters; that count is the last term of
    // TailleMinimaleMethode.
    AChamps.Element(QStringLiteral("Parametres"), FInfoParametres);
}

void TInfoMethodeServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const
{
    TChampsPersistants::Ecrire(*this, AFormateur, AFormat);
}

void TInfoMethodeServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Lire(*this, AFormateur, AFormat);
}

void TInfoMethodeServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur,
                                                       TypeClasseFormatSerialisation AFormat) const
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

// ---------------------------------------------------------------------------------------------
// Services

TInfoMethodeServiceInvocable* TInfoServiceInvocable::GetInfoMethodeDIndice(int32_t AIndice)
{
    // An index outside the table raises ERangeError, so the answer needs no test by the caller.
    // The pointer remains the property of the service.
    if (AIndice < 0 || AIndice >= GetNombreMethodes())
        throw ERangeError(CadreAppel_RS_NumeroMethode_D().arg(AIndice));
    return FInfoMethodes[size_t(AIndice)].get();
}

TInfoMethodeServiceInvocable* TInfoServiceInvocable::GetInfoMethodeDeNom(const QString& ANom)
{
    // Searched in table order, so of two methods whose names differ only in case, the first is
    // answered.
    for (const auto& methode : FInfoMethodes)
        if (MemeNom(methode->FNom, ANom))
            return methode.get();
    return nullptr;
}

bool TInfoServiceInvocable::AucunRetour(bool AStrict)
{
    // An outgoing parameter that is not incoming gives False in both modes, while an in-out one
    // gives False only with AStrict. A service without methods or parameters gives True.
    for (const auto& methode : FInfoMethodes)
        for (const TInfoParametreServiceInvocable* info : methode->FInfoParametres.FInfoParametres) {
            if (!info->FModes.Contient(TypeModeParametre::mpSortant))
                continue;
            if (AStrict || !info->FModes.Contient(TypeModeParametre::mpEntrant))
                return false;
        }
    return true;
}

void TInfoServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    // Whatever is read, this description no longer stands for an interface of this program.
    if (AChamps.EnLecture())
        FInterfaceNative = nullptr;
    AChamps.Champ(QStringLiteral("GuidService"), FGuidService);
    AChamps.Champ(QStringLiteral("NomService"), FNomService);
    // Each method is read or written by its own TransfererChamps, which goes on to its parameters;
    // the minimum size goes with the count, as it does for the parameter list.
    AChamps.Groupe(QStringLiteral("Methodes"),
                   [&] { AChamps.Liste(QStringLiteral("Methode"), FInfoMethodes, TailleMinimaleMethode); });
}

void TInfoServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Ecrire(*this, AFormateur, AFormat);
}

void TInfoServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Lire(*this, AFormateur, AFormat);
}

void TInfoServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

} // namespace orv
