/*
 * Hands simple messages to the handler on top of a stack of handlers, or answers them without a
 * box when no stack can be reached. The two free functions look up the registered stack at each
 * call and forward to it; the stack in turn forwards to its top entry. Without a stack, notices
 * and boxes not to be shown are accepted, while a question gets the answer of a box closed without
 * a choice and leaves a trace.
 */
#include "foundation/GestionMessageSimple.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimpleStandard.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "platform/vcl/BoiteMessage.h"

namespace orv {

namespace {

bool EstNotice(uint8_t AGenre)
{
    return AGenre == GMS_NoticeErreur || AGenre == GMS_Notice;
}

// Nobody can answer: a question must not pass for accepted.
int32_t RepondreSansGestion(bool AAfficher, const QString& ATexte, const QString& ATitre, TypeBoutonsMessage ABoutons,
                            uint8_t AGenre)
{
    if (!AAfficher || EstNotice(AGenre))
        return mrYes;
    // The box is only described here, never shown: its buttons decide the answer. The trace
    // arguments follow the %d, %s, %s of the resource string.
    int32_t reponse = ReponseSansChoix(DecrireBoiteMessageSimple(ATexte, ATitre, ABoutons, AGenre));
    TTraceSimple::FormatterEtTracer(QString::fromUtf16(NomTraceMessagesSimples),
                                    GestionMessageSimple_RS_QuestionSansAffichage_DSS(), {reponse, ATitre, ATexte});
    return reponse;
}

} // namespace

TPileGestionMessageSimple::TPileGestionMessageSimple(IGestionMessageSimple* AGestion)
{
    // A null handler is dropped here, which leaves the stack empty, whereas Empiler stores it as
    // an entry.
    if (AGestion)
        FPile.emplace_back(AGestion);
}

Ref<IGestionMessageSimple> TPileGestionMessageSimple::Sommet() const
{
    if (FPile.empty())
        throw EListError(SysUtils_RS_OperationDesequilibree());
    // Held for the call: the handler may be popped while its box is shown.
    return FPile.back();
}

int32_t TPileGestionMessageSimple::Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur,
                                            QWidget* AControle, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                                            const QString& ATitre)
{
    Ref<IGestionMessageSimple> sommet = Sommet();
    // A null entry on top accepts every message without showing it and hides the handlers below
    // until it is popped.
    if (!sommet)
        return mrYes;
    return sommet->Afficher(AAfficher, ATexte, ALiberer, AAjusterLargeur, AControle, ABoutons, AGenre, ATitre);
}

int32_t TPileGestionMessageSimple::AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer,
                                                     TypeBoutonsMessage ABoutons, uint8_t AGenre, int32_t ADelai)
{
    Ref<IGestionMessageSimple> sommet = Sommet();
    // Zero is no button's modal result, so the caller can tell that no choice was made.
    if (!sommet)
        return 0;
    return sommet->AfficherAvecDelai(ATexte, ATitre, ALiberer, ABoutons, AGenre, ADelai);
}

void TPileGestionMessageSimple::Empiler(IGestionMessageSimple* AGestion)
{
    FPile.emplace_back(AGestion);
}

void TPileGestionMessageSimple::Depiler()
{
    // Each Depiler must match an earlier push; one too many raises instead of touching an empty
    // vector.
    if (FPile.empty())
        throw EListError(SysUtils_RS_OperationDesequilibree());
    // Released after it left the stack, so that its destruction sees the stack as it now is.
    Ref<IGestionMessageSimple> retire = std::move(FPile.back());
    FPile.pop_back();
}

Ref<IPileGestionMessageSimple> GetPileGestionMessageSimple()
{
    return GetExtensionThreadPrincipal<IPileGestionMessageSimple>();
}

int32_t AfficherMessageSimple(bool AAfficher, const QString& ATexte, const QString& ATitre, bool ALiberer,
                              bool AAjusterLargeur, QWidget* AControle, TypeBoutonsMessage ABoutons, uint8_t AGenre)
{
    // The title comes third here but last in the stack's method. Both it and the text are QString,
    // so swapping them would compile without a word.
    if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple())
        return pile->Afficher(AAfficher, ATexte, ALiberer, AAjusterLargeur, AControle, ABoutons, AGenre, ATitre);
    return RepondreSansGestion(AAfficher, ATexte, ATitre, ABoutons, AGenre);
}

int32_t AfficherMessageSimpleAvecDelai(const QString& ATexte, const QString& ATitre, int32_t ADelai, bool ALiberer,
                                       TypeBoutonsMessage ABoutons, uint8_t AGenre)
{
    if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple())
        return pile->AfficherAvecDelai(ATexte, ATitre, ALiberer, ABoutons, AGenre, ADelai);
    // There is no AAfficher to pass on, so true is given: a question gets the no-choice answer at
    // once, without waiting for ADelai.
    return RepondreSansGestion(true, ATexte, ATitre, ABoutons, AGenre);
}

} // namespace orv
