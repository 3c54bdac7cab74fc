// The pier office in the boathouse: the door ahead (+z) leads to the market hall.
#include "common.inc"

#declare DoorZ = 8;
Room(-4, -4, 4, DoorZ, 3.2, <0.78, 0.86, 0.9>, Planks,
  union { DoorHole(0, DoorZ, 0) box { <-4.3, 1.0, -1>, <-3.8, 2.2, 3> } })
DoorFrame(0, DoorZ, 0)
// Daylight through the doorway and the window.
box { <-3, 0, DoorZ + 3>, <3, 4, DoorZ + 3.1> Matte(<0.95, 0.85, 0.55>) }
box { <-2, 0, DoorZ + 0.3>, <2, 0.01, DoorZ + 3> Matte(<0.7, 0.6, 0.45>) }
box { <-6, -1, -4>, <-5.9, 4, 6> texture { pigment { gradient y color_map { [0 rgb <0.1, 0.3, 0.5>] [0.35 rgb <0.2, 0.45, 0.7>] [0.36 rgb <0.7, 0.85, 1>] [1 rgb <0.5, 0.7, 1>] } scale 5 translate -y } finish { ambient 1 diffuse 0 } } }
Label("MARKET", FontSans, <0, 2.55, DoorZ - 0.03>, 0, 0.35, <0.1, 0.2, 0.45>)
Label("PIER OFFICE", FontSans, <0, 2.2, -3.97>, 180, 0.45, <0.1, 0.2, 0.45>)
Label("BOATHOUSE", FontSans, <3.97, 2.4, 2>, 90, 0.4, <0.6, 0.15, 0.1>)

// The office desk by the left wall, with a lamp and a ledger.
union {
  box { <-3.9, 0.75, 4.5>, <-2.9, 0.8, 6.5> }
  box { <-3.85, 0, 4.55>, <-3.8, 0.75, 4.6> } box { <-3.0, 0, 4.55>, <-2.95, 0.75, 4.6> }
  box { <-3.85, 0, 6.4>, <-3.8, 0.75, 6.45> } box { <-3.0, 0, 6.4>, <-2.95, 0.75, 6.45> }
  texture { Wood }
}
box { <-3.6, 0.8, 5.2>, <-3.2, 0.84, 5.6> Matte(<0.55, 0.1, 0.1>) }
union { cylinder { <-3.6, 0.8, 6.2>, <-3.6, 1.2, 6.2>, 0.02 } cone { <-3.6, 1.2, 6.2>, 0.06, <-3.6, 1.35, 6.2>, 0.16 } Matte(<0.2, 0.5, 0.3>) }
// The tide table on the notice board by the door.
box { <1.2, 1.1, DoorZ - 0.05>, <2.6, 2.0, DoorZ - 0.01> Matte(<0.6, 0.45, 0.3>) }
box { <1.3, 1.2, DoorZ - 0.06>, <2.5, 1.9, DoorZ - 0.05> Matte(<0.97, 0.97, 0.92>) }
Label("TIDE TABLE", FontSans, <1.9, 1.75, DoorZ - 0.08>, 0, 0.11, <0.1, 0.1, 0.1>)
Label("HW 06:40  LW 12:55", FontSans, <1.9, 1.5, DoorZ - 0.08>, 0, 0.07, <0.1, 0.1, 0.3>)
Label("HW 19:05  LW 01:20", FontSans, <1.9, 1.35, DoorZ - 0.08>, 0, 0.07, <0.1, 0.1, 0.3>)

// A rowing boat on trestles by the right wall.
union {
  difference {
    sphere { 0, 1 scale <0.6, 0.4, 2.2> }
    sphere { 0, 1 scale <0.55, 0.36, 2.1> }
    box { <-1, 0, -3>, <1, 1, 3> }
    translate <2.7, 0.9, 2>
  }
  Matte(<0.2, 0.45, 0.65>)
}
union {
  box { <2.2, 0, 0.7>, <3.2, 0.62, 0.8> } box { <2.2, 0, 3.2>, <3.2, 0.62, 3.3> }
  texture { Wood }
}
// A life ring and two oars on the right wall.
torus { 0.4, 0.1 rotate z*90 translate <3.9, 1.9, 5.5>
  texture { pigment { radial frequency 4 color_map { [0.5 rgb <0.9, 0.1, 0.1>] [0.5 rgb 1] } rotate z*90 } finish { ambient 0.2 } } }
union { cylinder { <3.9, 0.3, -1.5>, <3.9, 2.6, -1.0>, 0.03 } cylinder { <3.9, 0.3, -0.6>, <3.9, 2.6, -1.1>, 0.03 } texture { Wood } }
// Crates and a coil of rope behind the start.
box { <-3.8, 0, -3.8>, <-2.8, 0.8, -2.8> texture { Wood } }
box { <-2.7, 0, -3.8>, <-1.9, 0.6, -3.0> texture { Wood } rotate y*8 }
torus { 0.35, 0.08 translate <2.5, 0.08, -3> Matte(<0.75, 0.65, 0.45>) }

CeilingLight(<0, 3.2, 0>, 0.7)
CeilingLight(<0, 3.2, 5>, 0.7)
