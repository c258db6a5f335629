/*
 * Computes positions, sizes, outlines and mouse zones for title bands, hints, rounded forms, the
 * ghost and the bullet title from plain values, drawing nothing itself. Results feed one another:
 * TailleBulle gives a balloon's size, PlacerBulle its place and a position code, and ContourBulle
 * and RectTexteBulle read that code to put tail and text on matching sides. Likewise
 * RectTitreForme and RectPoignee supply the rectangles that ZoneForme tests, and
 * PositionnerFantome settles the tail side that ContourBulleFantome draws. Offsets such as the
 * balloon's 10 pixels recur in several functions and must change together.
 */
#include "skin/model/ReglesFenetres.h"

#include <QPolygon>

namespace orv {

// ---- Title bands ---------------------------------------------------------------------------

TDispositionTitre ReorganiserTitre(const TEntreeTitre& E)
{
    using namespace MesuresTitre;
    TDispositionTitre D;
    int R = E.Largeur;
    // R ends as the left edge of the leftmost button, or the full width without buttons. With a
    // width of 200 and two buttons they span 174 to 192 and 148 to 166, leaving R at 148.
    for (int i = 0; i < E.NombreBoutons; ++i) {
        D.Boutons.push_back({R - PasBouton, 0, R - PasBouton + CoteBouton, CoteBouton});
        R -= PasBouton;
    }
    int X0 = 0;
    if (E.AvecImage) {
        D.Image = TRectE{8, 0, 8 + CoteBouton, CoteBouton};
        X0 = D.Image->Right;
    }
    const int gauche = X0 + 8;
    if (E.AjusterLibelle) {
        // No other child than the buttons stands in the band, so the leftmost is the cursor itself
        // and the caption always wraps.
        D.RetourALaLigne = true;
        D.Debordement = E.Largeur < gauche + E.LargeurTexte;
    }
    // The caption ends exactly at R: with a picture (X0 = 26) and R = 148 it gets 114 pixels, from
    // 34 to 148. The floor at 0 keeps a crowded band from giving a negative width.
    const int largeur = std::max(R - X0 - 8, 0);
    const int hauteurLibelle = D.RetourALaLigne && E.HauteurEnveloppee ? E.HauteurEnveloppee(largeur) : E.HauteurLigne;

    int H = E.Hauteur;
    // An overflowing caption resizes the band even when VertAutoSize is off. A 13-pixel line gives
    // 21, raised to 22; a 26-pixel caption gives 34.
    if (E.VertAutoSize || D.Debordement) {
        int h = (D.Debordement && !D.RetourALaLigne ? 28 : 8) + hauteurLibelle;
        H = std::max(h, HauteurMinimale);
    }
    D.Hauteur = H;

    int hautBoutons = 0;
    int hautLibelle = 0;
    switch (E.Alignement) {
    case TAlignementVertical::taAlignTop:
        hautBoutons = std::min(H, 2);
        hautLibelle = std::min(H, 4);
        break;
    case TAlignementVertical::taVerticalCenter:
        hautBoutons = (H - CoteBouton) / 2;
        hautLibelle = (H - hauteurLibelle) / 2;
        break;
    case TAlignementVertical::taAlignBottom:
        // 20 is the 18-pixel button plus 2 pixels below it, the same margin as taAlignTop leaves
        // above.
        hautBoutons = std::max(H - 20, 0);
        hautLibelle = std::max(H - hauteurLibelle - 4, 0);
        break;
    }
    for (TRectE& b : D.Boutons) {
        b.Top = hautBoutons;
        b.Bottom = hautBoutons + CoteBouton;
    }
    if (D.Image) {
        D.Image->Top = hautBoutons;
        D.Image->Bottom = hautBoutons + CoteBouton;
    }
    D.Libelle = {gauche, hautLibelle, gauche + largeur, hautLibelle + hauteurLibelle};
    return D;
}

// ---- Hints ---------------------------------------------------------------------------------

TClasseHint TAssociationsHint::Choisir(const void* AObjet, const std::string& ANomClasse) const
{
    // Objects are matched by address alone, so SupprimerObjet has to run before a control's
    // address can be reused, or the next object there inherits its hint.
    if (auto o = FObjets.find(AObjet); o != FObjets.end())
        return o->second;
    if (auto c = FClasses.find(ANomClasse); c != FClasses.end())
        return c->second;
    return FDefaut;
}

int RayonHint(QSize T)
{
    return std::min({T.width() / 2, T.height() / 2, 8});
}

QSize TailleBulle(QSize T)
{
    // A 100 x 13 text has radius 6, so the balloon is 122 x 23. RectTexteBulle gives the 100
    // pixels of width back only if it receives that same radius, taken from the text's size and
    // not the balloon's.
    return {T.width() + 2 * RayonHint(T) + 10, T.height() + 10};
}

QSize TailleHintArrondi(QSize T)
{
    return {T.width() + 2 * RayonHint(T), T.height()};
}

TPlacementBulle PlacerBulle(const TRectE& ARect, const TRectE& C, const TRectE& M)
{
    TRectE r = ARect;
    const int W = r.Width();
    const int H = r.Height();
    auto mettreA = [&](int left, int top) { r = {left, top, left + W, top + H}; };

    if (r.Top > C.Bottom)
        mettreA(r.Left, C.Bottom);
    else if (r.Bottom < C.Top)
        mettreA(r.Left, C.Top - H);

    // Left and top are corrected last, so a balloon larger than the monitor keeps its top-left
    // corner in view at this stage.
    if (r.Bottom > M.Bottom)
        mettreA(r.Left, M.Bottom - H);
    if (r.Right > M.Right)
        mettreA(M.Right - W, r.Top);
    if (r.Left < M.Left)
        mettreA(M.Left, r.Top);
    if (r.Top < M.Top)
        mettreA(r.Left, M.Top);

    bool aDroite = false;
    // A balloon overhanging the control on both sides is moved so that its right edge, where the
    // tail then sits, meets the control's centre.
    if (r.Left < C.Left && r.Right > C.Right)
        mettreA((C.Left + C.Right) / 2 - W, r.Top);
    else
        aDroite = r.Left >= C.Left;

    bool dessous = false;
    // The monitor limits may have pushed the balloon back over its control. For a control from 700
    // to 720, a monitor ending at 740 and a height of 50, the top becomes 690, so the balloon goes
    // above instead, its bottom at 710.
    if (r.Top >= C.Top)
        dessous = true;
    else if (r.Bottom > C.Bottom)
        mettreA(r.Left, (C.Top + C.Bottom) / 2 - H);

    TPlacementBulle p;
    p.Rect = r;
    p.Position = dessous ? (aDroite ? 0 : 1) : (aDroite ? 2 : 3);
    return p;
}

namespace {
QPainterPath CorpsEtPointe(const TRectE& ACorps, int ACoin, const QPolygon& APointe)
{
    QPainterPath corps;
    // ACoin is the corner's full width, while addRoundedRect takes radii, hence the halving.
    corps.addRoundedRect(ACorps.VersQRect(), ACoin / 2.0, ACoin / 2.0);
    QPainterPath pointe;
    pointe.addPolygon(APointe);
    pointe.closeSubpath();
    // Uniting the two shapes removes the edge between them, so a stroked outline shows no line
    // across the tail's base.
    return corps.united(pointe);
}
} // namespace

QPainterPath ContourBulle(int APosition, QSize T, int F)
{
    const int W = T.width();
    const int H = T.height();
    switch (APosition) {
    // The tail's tip is the corner of the box nearest the control, and its base joins the two
    // points where the body's rounded corner starts, at F from (10, 10).
    case 0: return CorpsEtPointe({10, 10, W + 1, H + 1}, 2 * F, QPolygon{{{10, F + 10}, {0, 0}, {F + 10, 10}}});
    case 1: return CorpsEtPointe({0, 10, W - 9, H + 1}, 2 * F, QPolygon{{{W - F - 10, 10}, {W, 0}, {W - 10, F + 10}}});
    case 2: return CorpsEtPointe({10, 0, W + 1, H - 9}, 2 * F, QPolygon{{{10, H - F - 10}, {0, H}, {F + 10, H - 10}}});
    default:
        return CorpsEtPointe({0, 0, W - 9, H - 9}, 2 * F,
                             QPolygon{{{W - 10, H - F - 10}, {W, H}, {W - F - 10, H - 10}}});
    }
}

TRectE RectTexteBulle(int APosition, QSize T, int F)
{
    TRectE r{0, 0, T.width(), T.height()};
    if (APosition == 0 || APosition == 2)
        r.Left += 10;
    else
        r.Right -= 10;
    if (APosition == 0 || APosition == 1)
        r.Top += 10;
    else
        r.Bottom -= 10;
    return {r.Left + F, r.Top + 1, r.Right - F, r.Bottom - 1};
}

// ---- Rounded forms -------------------------------------------------------------------------

int BorderWidthMinimal(int ALargeurBordure, int ARayonCourbure)
{
    // 0.3 x r in tenths, so that the ties round to even exactly rather than by the grace of a
    // binary fraction.
    const int dixiemes = 3 * ARayonCourbure;
    int q = dixiemes / 10;
    const int reste = dixiemes % 10;
    // Radius 5 gives 15 tenths, a tie on odd 1, so 2; radius 15 gives 45, a tie on even 4, so 4.
    if (reste > 5 || (reste == 5 && (q % 2) != 0))
        ++q;
    return ALargeurBordure + q;
}

TRectE RectTitreForme(int W, int h, int BW)
{
    return {4 - BW, -h - BW, W - 8 - BW + 4, -BW};
}

QSize TailleClienteForme(QSize F, int BW, bool AAvecTitre, int h)
{
    // The extra 4 is the margin above the title band. A 424 x 211 window with a border of 4 and a
    // title of 22 leaves 416 x 177.
    return {F.width() - 2 * BW, F.height() - 2 * BW - (AAvecTitre ? h + 4 : 0)};
}

TRectE RectPoignee(QSize C, int BW, QSize P)
{
    const int droite = C.width() + 2 * BW;
    const int bas = C.height() + 2 * BW;
    return {droite - P.width(), bas - P.height(), droite, bas};
}

TZoneForme ZoneForme(const TEntreeZones& E, QPoint P)
{
    TZoneForme zone = TZoneForme::Aucune;
    if (E.AvecTitre && E.Titre.Contient(P)) {
        const QPoint dansTitre(P.x() - E.Titre.Left, P.y() - E.Titre.Top);
        // The callback receives a point relative to the band's corner; an empty one is tested
        // first because calling it would throw.
        zone = E.BoutonTitreEn && E.BoutonTitreEn(dansTitre) ? TZoneForme::BoutonTitre : TZoneForme::Titre;
    }
    if (!E.Redimensionnable)
        return zone;
    const int v = E.TitreVisible ? 1 : 0;
    const int W = E.Fenetre.width();
    const int H = E.Fenetre.height();
    const int x = P.x();
    const int y = P.y();
    // Sizing zones override the title answer, and their order settles the overlaps: the grip
    // first, then bottom, right, top and left, so the bottom-left corner answers Bas.
    if (E.Poignee.Contient(P))
        return TZoneForme::BasDroite;
    // Adding the title height and its margin turns a client y into a window y. With a title of 22
    // and a window 211 high, y from 178 to 192 matches.
    if (std::abs(y + v * (E.HauteurTitre + 4) - H) < 8)
        return TZoneForme::Bas;
    if (std::abs(x - W) < 8)
        return TZoneForme::Droite;
    if (std::abs(y + v * (E.HauteurTitre + 8)) < 8)
        return TZoneForme::Haut;
    if (std::abs(x) < 8)
        return TZoneForme::Gauche;
    return zone;
}

std::optional<int> AjustementMoniteur(QSize F, QSize Z)
{
    if (F.width() <= 0 || F.height() <= 0 || Z.width() <= 0 || Z.height() <= 0)
        return std::nullopt;
    // Integer division rounds down, so the scaled form stays within the area: 1000 x 800 in 1280 x
    // 700 gives min(128, 87) = 87.
    const int p = std::min(Z.width() * 100 / F.width(), Z.height() * 100 / F.height());
    if (p >= 100)
        return std::nullopt;
    return p;
}

// ---- Ghost and bubble ----------------------------------------------------------------------

TPlacementFantome PositionnerFantome(const TEntreeFantome& E)
{
    constexpr int m = 3;
    const TRectE& L = E.Limites;
    QPoint P = E.Point;
    int W = E.Taille.width();
    const int H = E.Taille.height();
    TPlacementFantome r;

    if (E.Bulle && E.AvecPointe)
        P.ry() += 5;

    if (P.x() < L.Left)
        r.Left = L.Left + m;
    else if (E.Bulle)
        r.Left = (L.Right - W - m >= P.x() || E.Ajuster) ? P.x() : L.Right - W - m;
    else
        r.Left = P.x() > L.Right - W - m ? L.Right - W - m : P.x() + m;

    if (E.SansCadre) {
        if (P.y() < L.Top)
            r.Top = L.Top + m;
        else if (L.Bottom - H - m < P.y())
            r.Top = L.Bottom - H - m;
        else
            r.Top = E.Bulle ? P.y() : P.y() + m;
    } else {
        // The framed ghost is raised so that the point falls three quarters of the way down it:
        // with H = 40 and y = 100, Top is 70.
        const int q = H * 3 / 4;
        if (P.y() < L.Top)
            r.Top = L.Top + q;
        else if (L.Bottom - H - q < P.y())
            r.Top = L.Bottom - H - q;
        else
            r.Top = P.y() - q;
    }

    // Up to here W was the size passed in; the adjustments below use the width derived from the
    // text, so this must stay between the two.
    W = E.Bulle ? E.LargeurTexte + 26 : E.LargeurTexte + 10;
    r.Width = W;

    if (E.Ajuster) {
        if (E.Bulle) {
            // A bubble too far right flips to the other side of its point. With a right limit of
            // 800, x = 700 and W = 126, Left becomes 574 and the right edge lands on the point.
            r.PointeADroite = r.Left + W > L.Right - m;
            if (r.PointeADroite)
                r.Left -= W;
        } else if (r.Left + W > L.Right - m)
            r.Left = L.Right - m - W;
        if (r.Left < L.Left + m)
            r.Left = L.Left + m;
        if (r.Top + H > L.Bottom - m)
            r.Top = L.Bottom - m - H;
        if (r.Top < L.Top + m)
            r.Top = L.Top + m;
    }
    return r;
}

int CoinBulleFantome(QSize T)
{
    // This is a corner width, not a radius: ContourBulleFantome passes it on undoubled, so 16
    // draws a radius of 8.
    if (T.width() < 16 || T.height() < 16)
        return std::min(T.width(), T.height());
    return 16;
}

QPainterPath ContourBulleFantome(QSize T, bool AAvecPointe, bool APointeADroite)
{
    const int W = T.width();
    const int H = T.height();
    const int r = CoinBulleFantome(T);
    if (AAvecPointe && APointeADroite)
        return CorpsEtPointe({0, 0, W - 4, H - 4}, r, QPolygon{{{W - 5, H - 13}, {W, H}, {W - 13, H - 5}}});
    if (AAvecPointe)
        return CorpsEtPointe({5, 0, W + 1, H - 4}, r, QPolygon{{{5, H - 13}, {0, H}, {13, H - 5}}});
    QPainterPath p;
    p.addRoundedRect(QRect(0, 0, W + 1, H + 1), r / 2.0, r / 2.0);
    return p;
}

// ---- Bullet title --------------------------------------------------------------------------

std::optional<TDispositionPuce> DisposerPuceTitre(const TEntreePuce& E)
{
    if (E.Taille.width() <= 0 || E.Taille.height() <= 0)
        return std::nullopt;
    TDispositionPuce D;
    const int W = E.Taille.width();
    const int h = E.HauteurTexte;
    const int bw = E.Puce.width();
    const int bh = E.Puce.height();
    D.Hauteur = E.VertAutoSize ? std::max(bh, h) + 3 : E.Taille.height();
    const int H = D.Hauteur;
    // Centre of the text line, which sits on the bottom edge; the bullet is centred on it. With h
    // = 13 and an 8-pixel bullet, H is 16, c is 10 and the bullet spans 6 to 14.
    const int c = H - h / 2;
    if (!E.DroiteAGauche) {
        D.Puce = {0, c - bh / 2, bw + 6, c + bh / 2};
        D.Texte = {D.Puce.Right, H - h, D.Puce.Right + E.LargeurTexte, H};
        D.Trait = {D.Texte.Right + 2, H - E.LargeurTrait - 3, W, H - 3};
    } else {
        D.Puce = {W - bw - 6, c - bh / 2, W - 1, c + bh / 2};
        // A caption too long for the space is cut at 0 on the left and keeps its right edge
        // against the bullet.
        D.Texte = {std::max(D.Puce.Left - E.LargeurTexte, 0), H - h, D.Puce.Left, H};
        D.Trait = {0, H - E.LargeurTrait - 3, D.Texte.Left - 5, H};
    }
    return D;
}

} // namespace orv
