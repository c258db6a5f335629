/*
 * Builds the built-in colour sets, eight shades and a name each, and picks out the three that the
 * program asks for by role. Nothing is stored: each call builds the whole array again and reads
 * the names at that moment, so a set already copied keeps its old name after a change of language.
 * The three accessors rely on fixed positions in the array, which makes its order part of the
 * contract.
 */
#include "skin/model/KXConstantes.h"

namespace orv {

namespace kxconstantes_detail {

// The eight shades are passed by position and share one type, so the compiler would not notice two
// of them swapped. They run from Light to Sombre, the order in which the aggregate below is
// filled.
TJeuxCouleurs JeuIntegre(uint32_t ALight, uint32_t ALegere, uint32_t ALegere2, uint32_t AClaire, uint32_t AMoyen1,
                         uint32_t AMoyen2, uint32_t AFoncee, uint32_t ASombre, const QString& ANom)
{
    // The casts change no value: the constants in the table have a zero top byte and so fit a
    // signed 32-bit integer.
    return TJeuxCouleurs{TColor(int32_t(ALight)),  TColor(int32_t(ALegere)), TColor(int32_t(ALegere2)),
                         TColor(int32_t(AClaire)), TColor(int32_t(AMoyen1)), TColor(int32_t(AMoyen2)),
                         TColor(int32_t(AFoncee)), TColor(int32_t(ASombre)), ANom};
}

} // namespace kxconstantes_detail

using namespace kxconstantes_detail;

std::array<TJeuxCouleurs, NombreJeuxCouleursIntegres> JeuxCouleursIntegres()
{
    // The outer braces are the std::array, the inner ones the array it wraps. Its size is fixed by
    // NombreJeuxCouleursIntegres: one set too many does not compile, but one too few would leave a
    // blank, nameless set at the end without a warning. Change the constant along with the list,
    // and add new sets after position 6, since 0, 2 and 6 are used by number below.
    return {{
        JeuIntegre(0x00F5F5F5, 0x00F0F0F0, 0x00E5E5E5, 0x00C7C7C7, 0x00B3B3B3, 0x00999999, 0x00737373, 0x004D4D4D,
                   KXConstantes_RS_KXConstantesCouleurGris()),
        JeuIntegre(0x00F2F4FF, 0x00E5E9FF, 0x00CED3F2, 0x00B8BDE5, 0x008D96D9, 0x00606BBF, 0x00364199, 0x001D2773,
                   KXConstantes_RS_KXConstantesCouleurTomette()),
        JeuIntegre(0x00E5FFFE, 0x00D9FFFE, 0x00C2F2F1, 0x008DD9D6, 0x0066CCC9, 0x003EB3AF, 0x001C8C89, 0x000A6663,
                   KXConstantes_RS_KXConstantesCouleurOlive()),
        JeuIntegre(0x00F2F9FF, 0x00E5F3FF, 0x00CCE7FF, 0x008CC6FF, 0x0066B2FF, 0x003D97F2, 0x001369BF, 0x00004C99,
                   KXConstantes_RS_KXConstantesCouleurCaramel()),
        JeuIntegre(0x00F5FFF2, 0x00EBFFE5, 0x00D5F2CE, 0x00C1E5B8, 0x00A5D998, 0x007ABF69, 0x0050993D, 0x00327322,
                   KXConstantes_RS_KXConstantesCouleurMenthe()),
        JeuIntegre(0x00FFFCF2, 0x00FFF9E5, 0x00F2EACE, 0x00E5DAAC, 0x00D9C782, 0x00BFAA56, 0x0099842E, 0x00736017,
                   KXConstantes_RS_KXConstantesCouleurGivre()),
        JeuIntegre(0x00FFF2FA, 0x00FFE5F5, 0x00F9D8EC, 0x00E5B8D4, 0x00E5A1CB, 0x00CC70A9, 0x00B3508D, 0x0080265D,
                   KXConstantes_RS_KXConstantesCouleurViolette()),
        JeuIntegre(0x00F2F8FF, 0x00E5F1FF, 0x00CEDFF2, 0x00A1BDE5, 0x007FA4D7, 0x005682BF, 0x002E5B99, 0x00173D73,
                   KXConstantes_RS_KXConstantesCouleurChocolat()),
        JeuIntegre(0x00E5F7FF, 0x00DAEBF3, 0x00C3DBE5, 0x008FBACC, 0x0071AEC8, 0x004B8AA6, 0x001C617E, 0x00014664,
                   KXConstantes_RS_KXConstantesCouleurNoisette()),
        JeuIntegre(0x00F2FFFB, 0x00E7F3EF, 0x00CFE5DF, 0x00AAD1C6, 0x008CCCB8, 0x0063A692, 0x00367D68, 0x0011644B,
                   KXConstantes_RS_KXConstantesCouleurAmande()),
        JeuIntegre(0x00F9F2FF, 0x00F4E6FF, 0x00E0CEF2, 0x00D7B2FB, 0x00C893FB, 0x00AB63F1, 0x00852CDE, 0x006600CC,
                   KXConstantes_RS_KXConstantesCouleurBonbon()),
        JeuIntegre(0x00FFF2FF, 0x00FFE6FF, 0x00EFCDEF, 0x00DFA1DE, 0x00D683D5, 0x00BF60BE, 0x00A41FA1, 0x00870285,
                   KXConstantes_RS_KXConstantesCouleurMauve()),
        JeuIntegre(0x00FFF6F2, 0x00FDEBE4, 0x00FCD5C6, 0x00FCB89E, 0x00FEA380, 0x00FB7743, 0x00FC4B05, 0x00993B00,
                   KXConstantes_RS_KXConstantesCouleurBleuet()),
        JeuIntegre(0x00EDF5FF, 0x00E5F1FF, 0x00C8DEFC, 0x00A1C7FB, 0x0080B6FE, 0x004392FD, 0x000266EE, 0x000044CC,
                   KXConstantes_RS_KXConstantesCouleurMandarine()),
        JeuIntegre(0x00E5FFE5, 0x00D9FFD9, 0x00C8EFC8, 0x008CD88C, 0x006DD06D, 0x0036A836, 0x00177317, 0x00015901,
                   KXConstantes_RS_KXConstantesCouleurPrairie()),
        JeuIntegre(0x00F2F2FF, 0x00E6E6FF, 0x00DADAF2, 0x00AAAAF2, 0x009999FA, 0x005555E7, 0x002525CC, 0x00080899,
                   KXConstantes_RS_KXConstantesCouleurFraise()),
        JeuIntegre(0x00FFF4F2, 0x00FFE9E5, 0x00FADDD9, 0x00F2BDB6, 0x00F29D91, 0x00CC7B70, 0x00B35447, 0x008C362A,
                   KXConstantes_RS_KXConstantesCouleurIris()),
        JeuIntegre(0x00EEFBFA, 0x00E7F3F2, 0x00D7EEED, 0x00B2D7D6, 0x0099CAC8, 0x007CB5B3, 0x00619896, 0x00517E7C,
                   KXConstantes_RS_KXConstantesCouleurChamois()),
        JeuIntegre(0x00FFF0F1, 0x00F3E7E8, 0x00F2DADC, 0x00D6C3C5, 0x00BBABAD, 0x00A49395, 0x00826B6D, 0x00604F51,
                   KXConstantes_RS_KXConstantesCouleurArdoise()),
        JeuIntegre(0x00FFF7E5, 0x00F3EBDA, 0x00F2E7CE, 0x00E3CFA3, 0x00E2C17A, 0x00E3B44F, 0x00B18525, 0x00B07902,
                   KXConstantes_RS_KXConstantesCouleurBanquise()),
        JeuIntegre(0x00FFF2E6, 0x00F3E3D6, 0x00F3D8C2, 0x00E6C1A1, 0x00E6A873, 0x00D4853F, 0x00D37320, 0x00D46300,
                   KXConstantes_RS_KXConstantesCouleurAzur()),
    }};
}

TJeuxCouleurs JeuCouleursGris()
{
    // Position 0 holds in this array but not in a manager, whose copy is sorted by name: with the
    // French names its index 0 is "Amande".
    return JeuxCouleursIntegres()[0];
}

TJeuxCouleurs JeuCouleursOlive()
{
    // SetSkinData gives this set to each skin data it places, and ChargerBitmapRecolore recolours
    // from it. A different position here would make both start from colours the pictures are not
    // drawn in.
    return JeuxCouleursIntegres()[2];
}

TJeuxCouleurs JeuCouleursViolette()
{
    // Position 6, counting from 0: grey, Tomette, Olive, Caramel, Menthe, Givre, Violette.
    return JeuxCouleursIntegres()[6];
}

} // namespace orv
