// Converts one point with the installed geodesy library, prints it, and converts it back.
#include <cstdint>
#include <cstdio>

#include <xyz2geo/geodesy.hpp>

int main()
{
    const geodesy::geocon gc = geodesy::make_geocon();
    double lat = 0.0;
    double lon = 0.0;
    double h = 0.0;
    if (geodesy::frmxyz(gc, 4075539.506, 931735.388, 4801629.450, lat, lon, h) !=
        geodesy::outcome::converged)
        return 1;

    std::int32_t deg = 0;
    std::int32_t min = 0;
    std::int32_t sign = 0;
    double sec = 0.0;
    geodesy::todms(gc, lat, deg, min, sec, sign);
    std::printf("%02d %02d %08.5f %c\n", deg, min, sec, sign > 0 ? 'N' : 'S');
    geodesy::todms(gc, lon, deg, min, sec, sign);
    std::printf("%03d %02d %08.5f %c\n", deg, min, sec, sign > 0 ? 'E' : 'W');
    std::printf("%.3f m\n", h);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    geodesy::toxyz(gc, lat, lon, h, x, y, z);
    std::printf("%.3f %.3f %.3f\n", x, y, z);
}
