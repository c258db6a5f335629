/*
 * Turns a result and its sub-results into one text and shows it in a message box.
 */
#include "serialisation/FormatageResultat.h"

#include "foundation/GestionMessageSimple.h"

namespace orv {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

QString FormaterResultat(IResultat* AResultat)
{
    if (AResultat == nullptr)
        return QString();
    QString texte = AResultat->GetMessage();
    IResultats tous = AResultat->GetTousSousResultats();
    if (tous.IsEmpty())
        return texte;
    // Message A with sub-results B and C gives A, an empty line, the detail heading, an empty
    // line, then B and C on consecutive lines.
    texte += CRLF + CRLF + FormatageResultat_RS_Detail() + CRLF;
    for (const Ref<IResultat>& sousResultat : tous)
        texte += CRLF + sousResultat->GetMessage();
    return texte;
}

int32_t AfficherResultat(IResultat* AResultat, const QString& ATitre, bool ASilencieuxSiAnnulation)
{
    // Null is tested first because EstAnnulation is called on the result.
    if (AResultat == nullptr || (ASilencieuxSiAnnulation && AResultat->EstAnnulation()))
        return 1;
    return AfficherMessageSimple(true, FormaterResultat(AResultat), ATitre, true, false, nullptr,
                                 {TypeBoutonMessage::BMS_OK}, AResultat->EstErreur() ? GMS_NoticeErreur : GMS_Notice);
}

} // namespace orv
