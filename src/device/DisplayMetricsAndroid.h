#pragma once
// The phone's display metrics, read once on first use and kept for the
// process: a later rotation or resolution change is not seen. Here they come
// from the platform display: every density is its dpi (a fixed default, with
// a warning, when the dpi is unknown), the pixel sizes are its size.
namespace device {

class DisplayMetricsAndroid {
public:
    static float Density();
    static int DensityDPI();
    static int HeightPixels();
    static int WidthPixels();
    static float ScaledDensity();
    static float XDPI();
    static float YDPI();

    // Forgets the metrics so the next use reads them again.
    static void ResetForTests();
};

}  // namespace device
