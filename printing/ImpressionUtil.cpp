/*
 * Gives a borrowed font back its saved value, and sorts printing exceptions by their dynamic type
 * into handled and unhandled ones. The one-argument Traiter only supplies a message box to the
 * other overload, which makes the decision.
 */
#include "printing/ImpressionUtil.h"

#include "foundation/GestionMessageSimple.h"

namespace orv {

// A null font leaves both members null, so the destructor then has nothing to restore.
TFontSauvegarde::TFontSauvegarde(QFont* AFont)
    : FFontSauvegarde(AFont != nullptr ? std::make_unique<QFont>(*AFont) : nullptr), FFontReference(AFont)
{}

TFontSauvegarde::~TFontSauvegarde()
{
    // Writes through the pointer received at construction, so the font must outlive this object.
    if (FFontReference != nullptr && FFontSauvegarde != nullptr)
        *FFontReference = *FFontSauvegarde;
}

bool TExceptionImpression::Traiter(const std::exception& E)
{
    return Traiter(E, [](const QString& ATexte) {
        AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr,
                              TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_Notice);
    });
}

bool TExceptionImpression::Traiter(const std::exception& E, const std::function<void(const QString&)>& AAfficher)
{
    // The most particular classes first: no data and reported errors are announced failures too.
    if (dynamic_cast<const EExceptionImpressionInterruption*>(&E) != nullptr)
        return true;
    if (const auto* aucune = dynamic_cast<const EExceptionImpressionAucuneDonnee*>(&E); aucune != nullptr) {
        // An empty AAfficher drops the message, yet the failure still counts as handled.
        if (AAfficher)
            AAfficher(aucune->Message());
        return true;
    }
    if (dynamic_cast<const EExceptionImpressionErreur*>(&E) != nullptr)
        return true;
    if (const auto* annoncee = dynamic_cast<const EExceptionImpressionAnnoncee*>(&E); annoncee != nullptr) {
        if (AAfficher)
            AAfficher(annoncee->Message());
        return true;
    }
    return false;
}

} // namespace orv
