/*
 * Adds idents, references between tables and checked operations to the tables with a current item.
 * DeclarerReferencement makes one reference object per field; the owning table keeps it among its
 * outgoing references, and the destination lists the same object among its incoming ones. Creation
 * and modification consult the outgoing side, deletion the incoming side, and a failed check
 * throws before anything is written. The write then goes to FPersistance when it is set, otherwise
 * to the table itself. A reference holds either an article number or an ident, and idents are
 * turned into numbers through the destination's ident index, which PreparerIdent sets up before
 * the first use.
 */
#include "tables/memory/XiCS.h"

#include "foundation/OptionsLibrairies.h"
#include "platform/text/Format.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace orv {

ORV_RESOURCESTRING(XiCS_RS_ChampReferenceInvalide, u"Champ de référence \"%s\" inexistant ou de type incorrect dans %s")

namespace {

QString NomTable(const TXiClientServeur_* ATable)
{
    // A reference may have no destination table, so the messages need a text for null too.
    return ATable ? ATable->ClassName() : QStringLiteral("NIL");
}

// Goes through memcpy because the field is reached by a byte offset in an untyped record; this
// asks nothing of the alignment of the address. AOffset must be that of a 4-byte field, as nothing
// is checked here.
uint32_t LireCardinal(const void* AEnregistrement, int32_t AOffset)
{
    uint32_t valeur;
    std::memcpy(&valeur, static_cast<const char*>(AEnregistrement) + AOffset, sizeof valeur);
    return valeur;
}

void EcrireCardinal(void* AEnregistrement, int32_t AOffset, uint32_t AValeur)
{
    std::memcpy(static_cast<char*>(AEnregistrement) + AOffset, &AValeur, sizeof AValeur);
}

// A field can hold a reference when it is a 32-bit integer.
bool EstChampReference(const TInfoChamp* AChamp)
{
    // A null descriptor or one without type information is refused as well, so the caller can pass
    // what the field lookup gave.
    return AChamp && AChamp->FTypeInfo && AChamp->FTypeInfo->Kind == TTypeKind::tkInteger && AChamp->FSize == 4;
}

void Retirer(TReferencements& AListe, const TReferencement* AReferencement)
{
    // Takes the pointer out of the list and keeps the order of the others; the reference itself is
    // not deleted. A pointer that is not in the list changes nothing.
    AListe.erase(std::remove(AListe.begin(), AListe.end(), AReferencement), AListe.end());
}

// The message, then in debug mode " :" and the texts, the first after a blank, the others
// after ", ".
QString MessageAvecDetails(QString AMessage, const QStringList& ADetails)
{
    if (!OptionsLibrairies.debug)
        return AMessage;
    // Details "a" and "b" give "message : a, b"; an empty list still leaves the " :" at the end.
    AMessage += QStringLiteral(" :");
    for (qsizetype i = 0; i < ADetails.size(); ++i)
        AMessage += (i == 0 ? QStringLiteral(" ") : QStringLiteral(", ")) + ADetails[i];
    return AMessage;
}

} // namespace

// ---- forbidden values ----------------------------------------------------------------------

bool TListeValInterdites::Contient(const TListeValInterdites* AListe, uint32_t AValeur)
{
    // Static, so that a null head can stand for the empty list.
    for (; AListe; AListe = AListe->FNext.get())
        if (AListe->FValeur == AValeur)
            return true;
    return false;
}

// ---- references ----------------------------------------------------------------------------

uint32_t TReferencement::Valeur(const void* AEnregistrement) const
{
    return LireCardinal(AEnregistrement, FChamp->FOffset);
}

// Numbers 3 and 8 add "[3, 8]" to the text of the reference.
QString TReferencement::ToStringAvecNumeros(const TypeListeCardinal& ANumeros) const
{
    QStringList numeros;
    for (int32_t i = 0; i < ANumeros.Count(); ++i)
        numeros << QString::number(ANumeros.GetVal(i));
    return ToString() + u'[' + numeros.join(QStringLiteral(", ")) + u']';
}

TImplReferencement::TImplReferencement(TXiClientServeur_* AOwner, TInfoChamp* AChamp, bool ANullAutorise,
                                       bool AParIdent)
    : TReferencement(AOwner, AChamp), FNullAutorise(ANullAutorise), FParIdent(AParIdent)
{
    // An index of the owner led by the field serves; otherwise one is made for the reference.
    FIndexRecherche_ = AOwner->ChercherIndex({AChamp});
    // The index lets ListeNumerosReferencant find the articles that hold a given value without
    // reading the whole table, so a reference must have one from its construction on.
    if (!FIndexRecherche_)
        FIndexRecherche_ = CreerIndexInterne(AOwner, TComparateurChamps::CreerDepuisInfosChamps({AChamp}));
}

// For a field "client" holding idents, null allowed, from table A to table B, the text is "A :
// (par_ident, null_ok) client -> B". Without options the parentheses disappear.
QString TImplReferencement::ToString() const
{
    QStringList options;
    if (FParIdent)
        options << QStringLiteral("par_ident");
    if (FNullAutorise)
        options << QStringLiteral("null_ok");
    QString texte = NomTable(FOwner) + QStringLiteral(" : ");
    if (!options.isEmpty())
        texte += u'(' + options.join(QStringLiteral(", ")) + QStringLiteral(") ");
    return texte + FChamp->FNomChamp + QStringLiteral(" -> ") + NomTableDestination();
}

TReferencementSimple::TReferencementSimple(TXiClientServeur_* AOwner, TInfoChamp* AChamp, TXiClientServeur_* ATableDest,
                                           bool ANullAutorise, bool AParIdent)
    : TImplReferencement(AOwner, AChamp, ANullAutorise, AParIdent), FTableDest(ATableDest)
{}

TReferencementSimple::TReferencementSimple(TXiClientServeur_* AOwner, TInfoChamp* AChamp, TXiClientServeur_* ATableDest,
                                           bool ANullAutorise)
    : TReferencementSimple(AOwner, AChamp, ATableDest, ANullAutorise, false)
{}

TReferencementSimple* TReferencementSimple::CreateParIdent(TXiClientServeur_* AOwner, TInfoChamp* AChamp,
                                                           TXiClientServeur_* ATableDest, bool ANullAutorise)
{
    return new TReferencementSimple(AOwner, AChamp, ATableDest, ANullAutorise, true);
}

// Zero is the null reference: it passes when this reference or the whole owner table accepts
// nulls. Any other value must lead to an existing article of the destination.
bool TReferencementSimple::EstValide(const void* AEnregistrement) const
{
    // Without a destination there is nothing to check against, so any value passes, even a
    // forbidden one. This is also the state left by the destruction of the destination table.
    if (!FTableDest)
        return true;
    uint32_t valeur = Valeur(AEnregistrement);
    bool valide;
    if (valeur == 0) {
        valide = FNullAutorise || FOwner->ReferencesNullesAcceptees();
    } else if (FParIdent) {
        // From here on the value is an article number, no longer an ident.
        valeur = FTableDest->NumeroParIdent(valeur);
        valide = valeur != 0;
    } else {
        valide = FTableDest->Existe(valeur);
    }
    // Forbidden values are compared as article numbers in both kinds of reference. If ident 42
    // belongs to article 7, forbidding 7 refuses the record and forbidding 42 does not. Forbidding
    // 0 refuses the null reference even where nulls are accepted.
    return valide && !TListeValInterdites::Contient(FValsInterdites.get(), valeur);
}

// Gives the article number whichever way the field stores the reference. An ident that no article
// has gives 0, the same result as a null reference; without a destination the stored value comes
// back unconverted.
uint32_t TReferencementSimple::NumeroReference(const void* AEnregistrement) const
{
    const uint32_t valeur = Valeur(AEnregistrement);
    if (FParIdent && FTableDest && valeur != 0)
        return FTableDest->NumeroParIdent(valeur);
    return valeur;
}

void TReferencementSimple::ConvertirReference(void* AEnregistrement, TFonctionConversionReference AFonction) const
{
    // The function receives the article number, even when the field holds an ident, and is told by
    // its last argument which of the two the field stores. Its result is written as it is, so it
    // must already be in that form.
    EcrireCardinal(AEnregistrement, FChamp->FOffset,
                   AFonction(FTableDest, NumeroReference(AEnregistrement), FParIdent));
}

bool TReferencementSimple::EstAutoreference() const
{
    return FTableDest == FOwner;
}

void TReferencementSimple::Enregistrer()
{
    // The destination only records the pointer; the owner table remains the one that deletes the
    // reference.
    if (FTableDest)
        FTableDest->AjouterReferencant(this);
}

bool TReferencementSimple::MemeReference(const void* AEnregistrement1, const void* AEnregistrement2) const
{
    // Compares the stored values without converting them, so no lookup in the destination is
    // needed.
    return Valeur(AEnregistrement1) == Valeur(AEnregistrement2);
}

std::vector<TXiClientServeur_*> TReferencementSimple::TablesDestination() const
{
    // Without a destination the list holds one null pointer; it is not empty.
    return {FTableDest};
}

// Finds the owner's articles that refer to an article of ATableDest, by building a key record and
// searching the index of the field. A table other than the destination gives an empty list.
TypeListeCardinal TReferencementSimple::ListeNumerosReferencant(TXiClientServeur_* ATableDest, uint32_t ANumeroArticle,
                                                                bool AIgnorerAutoreference) const
{
    TypeListeCardinal numeros;
    if (!ATableDest || ATableDest != FTableDest)
        return numeros;
    // An article that refers to itself can be left out, so that it does not block its own
    // deletion. Numbers belong to one table, so the exclusion applies only when owner and
    // destination are the same; otherwise 0, which is no article's number, excludes nothing.
    const uint32_t exclu = AIgnorerAutoreference && FTableDest == FOwner ? ANumeroArticle : 0;
    uint32_t valeur = ANumeroArticle;
    // The field holds idents, so the search needs the ident of the article. If article 7 has ident
    // 42, the key is 42, but the numbers returned are still those of the referring articles.
    // Number 0 is not converted and finds the null references.
    if (FParIdent && valeur != 0) {
        valeur = FTableDest->IdentParNumero(valeur);
        // No article, no ident: the articles without reference do not refer to it.
        if (valeur == 0)
            return numeros;
    }
    TTamponXi cle(FOwner, true);
    EcrireCardinal(cle.Tampon, FChamp->FOffset, valeur);
    for (uint32_t numero : FIndexRecherche_->ChercherNumeros(cle.Tampon, FNbChamps))
        if (numero != exclu)
            numeros.Append(numero);
    return numeros;
}

QString TReferencementSimple::NomTableDestination() const
{
    return NomTable(FTableDest);
}

void TReferencementSimple::OublierTableDestination(const TXiClientServeur_* ATable)
{
    if (FTableDest == ATable)
        FTableDest = nullptr;
}

void TReferencementSimple::AjouterValeurInterdite(uint32_t AValeur)
{
    // Added at the head of the list; the old head must be moved into the new link before the link
    // takes its place. A value added twice is simply stored twice.
    auto maillon = std::make_unique<TListeValInterdites>();
    maillon->FValeur = AValeur;
    maillon->FNext = std::move(FValsInterdites);
    FValsInterdites = std::move(maillon);
}

// ---- exceptions ----------------------------------------------------------------------------

namespace {
QString MessageReferencementInvalide(const TReferencements& AReferencements)
{
    QStringList details;
    for (const TReferencement* referencement : AReferencements)
        details << referencement->ToString();
    return MessageAvecDetails(XiCS_RS_ErreurReferencement(), details);
}
} // namespace

// The exception copies the list but not the references, which belong to their table: they can be
// read only while that table lives.
EExceptionReferencementInvalide::EExceptionReferencementInvalide(const TReferencements& AReferencements)
    : EOperationImpossibleCS(MessageReferencementInvalide(AReferencements)), FReferencements(AReferencements)
{}

EExceptionReferencementArticleSurSuppression::EExceptionReferencementArticleSurSuppression(
    TXiClientServeur_* ATable, const TReferencements& AReferencementsEntrants, uint32_t ANumeroArticle)
    : EOperationImpossibleCS(XiCS_RS_SuppressionArticleReference()), FTable(ATable), FNumeroArticle(ANumeroArticle)
{
    // The searches are run again here, because the caller passes every incoming reference. Only
    // those that really lead to the article are kept, with self-references ignored as in
    // EstReference, so that the message names just what blocks the deletion.
    QStringList details;
    for (TReferencement* referencement : AReferencementsEntrants) {
        const TypeListeCardinal numeros = referencement->ListeNumerosReferencant(ATable, ANumeroArticle, true);
        if (numeros.Count() == 0)
            continue;
        FReferencements.push_back(referencement);
        details << referencement->ToStringAvecNumeros(numeros);
    }
    // The base was built with the bare message, since the details come from the loop above.
    SetMessage(MessageAvecDetails(Message(), details));
}

// Derives directly from Exception, unlike the other exceptions here, so a handler for
// EOperationImpossibleCS does not catch it.
EExceptionModificationIdent::EExceptionModificationIdent()
    : Exception(XiCS_RS_ModificationChampProtege() + QStringLiteral(" (ident)"))
{}

EExceptionModificationImpossible::EExceptionModificationImpossible()
    : EOperationImpossibleCS(XiCS_RS_ErreurModification())
{}

namespace {
QString MessageCreationImpossible(const TXiClientServeur_* ATable)
{
    QString message = XiCS_RS_ErreurCreation();
    if (OptionsLibrairies.debug)
        message += QStringLiteral("\n\r") + NomTable(ATable);
    return message;
}
} // namespace

EExceptionCreationImpossible::EExceptionCreationImpossible(const TXiClientServeur_* ATable)
    : EOperationImpossibleCS(MessageCreationImpossible(ATable))
{}

// ---- table ---------------------------------------------------------------------------------

TXiClientServeur_::TXiClientServeur_(const TypeDescriptionArticle& ADescription) : TXiCourant(ADescription) {}

TXiClientServeur_::~TXiClientServeur_()
{
    // Destroying a clone must not touch the reference objects or the lists of the destination
    // tables.
    if (EstClone())
        return;
    // No reference outlives either of its two tables.
    for (TReferencement* referencement : FReferencementsSortants)
        if (TXiClientServeur_* destination = referencement->TableDestination())
            Retirer(destination->FReferencementsEntrants, referencement);
    // The loop above has already taken this table's references to itself out of the list, so those
    // left belong to other tables. They stay alive without a destination, and their checks then
    // accept any value. The deletion comes last because both loops still use the objects.
    for (TReferencement* referencement : FReferencementsEntrants)
        referencement->OublierTableDestination(this);
    FReferencementsEntrants.clear();
    for (TReferencement* referencement : FReferencementsSortants)
        delete referencement;
    FReferencementsSortants.clear();
}

void TXiClientServeur_::DeclarerReferencements() {}

void TXiClientServeur_::ApresLecture() {}

// Decides how PreparerIdent indexes the idents. A descendant that returns modeNonIndexe has no
// ident index, and the ident functions then answer 0 or do nothing.
TypeModeIndexation TXiClientServeur_::ModeIndexationIdent()
{
    return TypeModeIndexation::modeUnique;
}

void TXiClientServeur_::AfterConstruction()
{
    // Runs after the constructors because the preparation calls virtual methods, which would not
    // yet reach the descendant's overrides during construction.
    TXiCourant::AfterConstruction();
    PreparerIdent();
}

void TXiClientServeur_::PreparerIdent()
{
    if (FIdentPrepare || EstClone())
        return;
    // Set before the index is made: CreerIndexIdent asks for ChampIdent, which calls this method
    // again, and the flag is what ends the recursion. For the same reason the field is stored
    // before the switch.
    FIdentPrepare = true;
    TInfoChamp* champ = GetInfosChamps()->GetInfoChamp(QStringLiteral("ident"));
    // An "ident" field of another type is not taken as the table's ident.
    if (champ && champ->FTypeInfo == TypeInfo<uint32_t>()) {
        FChampIdent = champ;
        FOffsetIdent = champ->FOffset;
    }
    switch (ModeIndexationIdent()) {
    case TypeModeIndexation::modeNonIndexe: break;
    case TypeModeIndexation::modeUnique: FIndexIdent = CreerIndexIdent(true); break;
    case TypeModeIndexation::modeNonUnique: FIndexIdent = CreerIndexIdent(false); break;
    }
}

void TXiClientServeur_::AffecterEtat(const TCustomXi& AAutre)
{
    TXiCourant::AffecterEtat(AAutre);
    // The ident counter is part of the state of the table, so it goes back together with the
    // articles. AAutre must be a client/server table, as the cast is not checked.
    FDernierIdent = static_cast<const TXiClientServeur_&>(AAutre).FDernierIdent;
}

uint32_t TXiClientServeur_::Creer(const void* AEnregistrement)
{
    // The ident index must exist before the first article enters the table.
    PreparerIdent();
    return TXiCourant::Creer(AEnregistrement);
}

// ---- idents --------------------------------------------------------------------------------

TIndexComparaison_* TXiClientServeur_::IndexIdent()
{
    PreparerIdent();
    return FIndexIdent;
}

TInfoChamp* TXiClientServeur_::ChampIdent()
{
    PreparerIdent();
    return FChampIdent;
}

uint32_t TXiClientServeur_::NouvelIdent()
{
    return ++FDernierIdent;
}

uint32_t TXiClientServeur_::IdentDe(const void* AEnregistrement)
{
    // The test on the index also prepares FOffsetIdent. Without an index every record answers 0,
    // so the comparison of idents in VerifierModification always succeeds.
    return IndexIdent() ? LireCardinal(AEnregistrement, FOffsetIdent) : 0;
}

void TXiClientServeur_::AffecterIdent(void* AEnregistrement, uint32_t AIdent)
{
    if (IndexIdent())
        EcrireCardinal(AEnregistrement, FOffsetIdent, AIdent);
}

// Searches the ident index with a key record in which only the ident is written. The answer is 0
// when the table has no ident index.
uint32_t TXiClientServeur_::NumeroParIdent(uint32_t AIdent)
{
    if (!IndexIdent())
        return 0;
    TTamponXi cle(this, true);
    EcrireCardinal(cle.Tampon, FOffsetIdent, AIdent);
    return FIndexIdent->ChercherNumero(cle.Tampon, 0);
}

uint32_t TXiClientServeur_::IdentParNumero(uint32_t ANumero)
{
    if (!IndexIdent())
        return 0;
    // 0 stands both for a missing article and for a table without ident index.
    const TArticleXi_* article = ArticleOuNil(ANumero);
    return article ? LireCardinal(AdresseContenu(article), FOffsetIdent) : 0;
}

// Shared by the two conversions that raise. A null value stays null without error, but a value
// other than 0 that converts to 0 raises, and the exception carries the value given, not the
// result.
uint32_t TXiClientServeur_::ConvertirOuErreur(uint32_t AValeur, uint32_t (TXiClientServeur_::*AConversion)(uint32_t))
{
    if (AValeur == 0)
        return 0;
    const uint32_t resultat = (this->*AConversion)(AValeur);
    if (resultat == 0)
        throw EExceptionArticleInexistant(this, AValeur);
    return resultat;
}

uint32_t TXiClientServeur_::NumeroParIdentOuErreur(uint32_t AIdent)
{
    return ConvertirOuErreur(AIdent, &TXiClientServeur_::NumeroParIdent);
}

uint32_t TXiClientServeur_::IdentParNumeroOuErreur(uint32_t ANumero)
{
    return ConvertirOuErreur(ANumero, &TXiClientServeur_::IdentParNumero);
}

TCardinalDynArray TXiClientServeur_::ListeNumerosParIdent()
{
    return IndexIdent() ? FIndexIdent->ListeNumeros() : TCardinalDynArray();
}

// ---- operations with checks ----------------------------------------------------------------

void TXiClientServeur_::VerifierCreation(const void* AEnregistrement)
{
    const TReferencements invalides = ReferencementsInvalides(AEnregistrement);
    if (!invalides.empty())
        throw EExceptionReferencementInvalide(invalides);
}

// Checks in order that the article exists, that each changed reference is valid and that the ident
// stays the same; the first failing check decides the exception.
void TXiClientServeur_::VerifierModification(uint32_t ANumero, const void* AEnregistrement)
{
    const TArticleXi_* article = ArticleOuNil(ANumero);
    if (!article)
        throw EExceptionArticleInexistant(this, ANumero);
    const void* actuel = AdresseContenu(article);
    // A reference left as it was is not checked again: a broken one may stay.
    TReferencements invalides;
    for (TReferencement* referencement : FReferencementsSortants)
        if (!referencement->MemeReference(AEnregistrement, actuel) && !referencement->EstValide(AEnregistrement))
            invalides.push_back(referencement);
    if (!invalides.empty())
        throw EExceptionReferencementInvalide(invalides);
    if (IdentDe(AEnregistrement) != IdentDe(actuel))
        throw EExceptionModificationIdent();
}

void TXiClientServeur_::VerifierSuppression(uint32_t ANumero)
{
    // Number 0 is skipped because a search for it would find the articles whose reference is null
    // and report them as referring to it.
    if (ANumero != 0 && EstReference(ANumero))
        throw EExceptionReferencementArticleSurSuppression(this, FReferencementsEntrants, ANumero);
}

uint32_t TXiClientServeur_::CreerArticle(void* AEnregistrement)
{
    VerifierCreation(AEnregistrement);
    // The persistence takes over the whole creation after the checks: no ident is given here and
    // the counter does not move.
    if (FPersistance)
        return FPersistance->CreerArticle(AEnregistrement);
    const bool avecIdent = IndexIdent() != nullptr;
    if (avecIdent) {
        // The counter changes inside the level that the creation opens, so that a rollback
        // gives the ident back.
        ConcretiserSiNecessaire();
        AffecterIdent(AEnregistrement, NouvelIdent());
    }
    const uint32_t numero = Creer(AEnregistrement);
    if (numero != 0)
        return numero;
    // Gives the ident back when the table refuses the record: a counter at 41 went to 42 and
    // returns to 41, so the next creation uses 42. The caller's record keeps the ident written
    // into it.
    if (avecIdent)
        --FDernierIdent;
    throw EExceptionCreationImpossible(this);
}

void TXiClientServeur_::ModifierArticle(uint32_t ANumero, const void* AEnregistrement)
{
    VerifierModification(ANumero, AEnregistrement);
    if (FPersistance) {
        FPersistance->ModifierArticle(ANumero, AEnregistrement);
        return;
    }
    if (!Modifier(ANumero, AEnregistrement))
        throw EExceptionModificationImpossible();
}

void TXiClientServeur_::SupprimerArticle(uint32_t ANumero)
{
    VerifierSuppression(ANumero);
    if (FPersistance) {
        FPersistance->SupprimerArticle(ANumero);
        return;
    }
    // Number 0 passes the reference check and is refused here as a missing article.
    if (!Supprimer(ANumero))
        throw EExceptionArticleInexistant(this, ANumero);
}

// ---- references ----------------------------------------------------------------------------

void TXiClientServeur_::DeclarerReferencement(const QString& ANomChamp, TXiClientServeur_* ATableDest,
                                              bool ANullAutorise, bool AParIdent)
{
    const TInfoChampDynArray champs = GetInfosChamps()->GetChamps(ANomChamp);
    // Every field is checked before any reference exists.
    for (const TInfoChamp* champ : champs)
        if (!EstChampReference(champ))
            throw EArgumentException(Format(XiCS_RS_ChampReferenceInvalide(), {ANomChamp, ClassName()}));
    // A name can stand for several fields, and each gets its own reference. The outgoing list owns
    // the object and Enregistrer makes it known to the destination; the destructor relies on both
    // lists to undo this.
    for (TInfoChamp* champ : champs) {
        TReferencementSimple* referencement =
            AParIdent ? TReferencementSimple::CreateParIdent(this, champ, ATableDest, ANullAutorise)
                      : new TReferencementSimple(this, champ, ATableDest, ANullAutorise);
        FReferencementsSortants.push_back(referencement);
        referencement->Enregistrer();
    }
}

void TXiClientServeur_::AjouterReferencant(TReferencement* AReferencement)
{
    FReferencementsEntrants.push_back(AReferencement);
}

// Returns every failing reference, not just the first, so that the exception can name them all.
TReferencements TXiClientServeur_::ReferencementsInvalides(const void* AEnregistrement) const
{
    TReferencements invalides;
    for (TReferencement* referencement : FReferencementsSortants)
        if (!referencement->EstValide(AEnregistrement))
            invalides.push_back(referencement);
    return invalides;
}

bool TXiClientServeur_::EstReference(uint32_t ANumero)
{
    // Stops at the first reference that finds an article. An article that refers only to itself
    // does not count as referenced.
    return std::any_of(FReferencementsEntrants.begin(), FReferencementsEntrants.end(),
                       [&](TReferencement* AReferencement) {
                           return AReferencement->ListeNumerosReferencant(this, ANumero, true).Count() > 0;
                       });
}

// Counts references rather than articles: an article that refers to ANumero through two fields
// counts for 2. Self-references are left out.
int32_t TXiClientServeur_::NombreReferences(uint32_t ANumero)
{
    int32_t nombre = 0;
    for (TReferencement* referencement : FReferencementsEntrants)
        nombre += referencement->ListeNumerosReferencant(this, ANumero, true).Count();
    return nombre;
}

void TXiClientServeur_::NumerosReferencant(TXiClientServeur_* ASource, uint32_t ANumero, TypeListeCardinal& AListe)
{
    AListe.Clear();
    // Self-references are kept here, unlike in EstReference and NombreReferences, so the list can
    // hold ANumero itself when ASource is this table.
    for (TReferencement* referencement : FReferencementsEntrants)
        if (referencement->Owner() == ASource)
            AListe.Append(referencement->ListeNumerosReferencant(this, ANumero, false));
}

// Each table appears once, however many of its fields refer to this one, in the order in which the
// references were declared.
std::vector<TXiClientServeur_*> TXiClientServeur_::TablesReferencant() const
{
    std::vector<TXiClientServeur_*> tables;
    for (const TReferencement* referencement : FReferencementsEntrants)
        if (std::find(tables.begin(), tables.end(), referencement->Owner()) == tables.end())
            tables.push_back(referencement->Owner());
    return tables;
}

std::vector<TXiClientServeur_*> TXiClientServeur_::TablesReferencees(const TInfoChamp* AChamp) const
{
    // Fields are compared by address, so AChamp must be the descriptor that the reference was
    // declared with. The first reference on the field answers.
    for (const TReferencement* referencement : FReferencementsSortants)
        if (referencement->Champ() == AChamp)
            return referencement->TablesDestination();
    return {};
}

// True means that the field has a reference, not that it leads anywhere: ANumero is 0 for a null
// reference or an ident without article, and ATable can be null. When the result is false both
// outputs are cleared.
bool TXiClientServeur_::ChercherReferencement(const TInfoChamp* AChamp, const void* AEnregistrement,
                                              TXiClientServeur_*& ATable, uint32_t& ANumero) const
{
    ATable = nullptr;
    ANumero = 0;
    for (const TReferencement* referencement : FReferencementsSortants) {
        if (referencement->Champ() != AChamp)
            continue;
        ATable = referencement->TableDestination();
        ANumero = referencement->NumeroReference(AEnregistrement);
        return true;
    }
    return false;
}

} // namespace orv
