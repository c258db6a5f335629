#pragma once
// The message handlers through which every subsystem shows its notices, questions and errors.

#include "platform/com/Interface.h"
#include "platform/rtti/Ensemble.h"

#include <QString>
#include <boost/describe/enum.hpp>
#include <cstdint>
#include <optional>

class QWidget;

namespace orv {

// One flag per button; the answer is the modal result of the button pressed (platform/vcl/
// BoiteMessage.h: mrYes = 6...). A set of exactly Cancel and OK shows OK and Cancel; in any
// other set the OK flag shows a Close button in its place.
enum class TypeBoutonMessage : uint8_t {
    BMS_Oui,
    BMS_Non,
    BMS_Annuler,
    BMS_OK,
    BMS_Reessayer,
    BMS_SansBouton,
    BMS_OuiPourTous,
    BMS_NonPourTous
};
BOOST_DESCRIBE_ENUM(TypeBoutonMessage, BMS_Oui, BMS_Non, BMS_Annuler, BMS_OK, BMS_Reessayer, BMS_SansBouton,
                    BMS_OuiPourTous, BMS_NonPourTous)
using TypeBoutonsMessage = TSet<TypeBoutonMessage>;

// The kinds of box (AGenre). The button set is used by the questions and the boxes with buttons
// only; notices have their own single button.
inline constexpr uint8_t GMS_NoticeErreur = 0;
inline constexpr uint8_t GMS_Question = 1;
inline constexpr uint8_t GMS_Boutons = 2;
inline constexpr uint8_t GMS_Notice = 3;
inline constexpr uint8_t GMS_BoutonsPropres = 4;
// A question whose Yes loses data or access (a deletion, a stop, a replacement, a window closed
// with its work pending): a stray Return or Space must not answer it. Everywhere else it is a
// question.
inline constexpr uint8_t GMS_QuestionPerte = 5;

// The one rule of the boxes' default answer: a question whose Yes loses something opens with the
// keys on the answer that keeps things as they are (No, else No to all, else Cancel); none for
// every other kind, whose box keeps its own choice (Yes for a question).
inline std::optional<TypeBoutonMessage> BoutonQuiGarde(uint8_t AGenre, TypeBoutonsMessage ABoutons)
{
    if (AGenre != GMS_QuestionPerte)
        return std::nullopt;
    for (TypeBoutonMessage bouton :
         {TypeBoutonMessage::BMS_Non, TypeBoutonMessage::BMS_NonPourTous, TypeBoutonMessage::BMS_Annuler})
        if (ABoutons.Contient(bouton))
            return bouton;
    return std::nullopt;
}

struct IGestionMessageSimple : IInterface
{
    static constexpr TGUID IID = "{EA0808FA-1677-44C4-83C8-C5A7B6E6B68E}"_guid;
    // AAfficher False shows nothing and answers the default: 1 for the kinds 3 and 4, 6 for the
    // others.
    virtual int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur,
                             QWidget* AControle, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                             const QString& ATitre) = 0;
    // The same box, closing by itself after ADelai milliseconds (never when 0).
    virtual int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer,
                                      TypeBoutonsMessage ABoutons, uint8_t AGenre, int32_t ADelai) = 0;
    virtual bool GetOptionGestion() = 0;

protected:
    ~IGestionMessageSimple() = default;
};

// The stack of handlers registered in the extension registry: it passes every message to the
// handler on top.
struct IPileGestionMessageSimple : IGestionMessageSimple
{
    static constexpr TGUID IID = "{14D6721D-98EB-431A-AE2A-FBA1A83AA75E}"_guid;
    virtual void Empiler(IGestionMessageSimple* AGestion) = 0;
    virtual void Depiler() = 0;

protected:
    ~IPileGestionMessageSimple() = default;
};

} // namespace orv
