// The market hall: stalls ahead (-z), the door behind (+z) leads back to the pier.
#include "common.inc"

#declare DoorZ = 4;
Room(-6, -8, 6, DoorZ, 4.5, <0.92, 0.84, 0.7>, Tiles, union { DoorHole(0, DoorZ, 0) })
DoorFrame(0, DoorZ, 0)
box { <-3, 0, DoorZ + 3>, <3, 4, DoorZ + 3.1> Matte(<0.55, 0.75, 0.95>) }
box { <-2, 0, DoorZ + 0.3>, <2, 0.01, DoorZ + 3> Matte(<0.45, 0.35, 0.25>) }
Label("PIER", FontSans, <0, 2.55, DoorZ - 0.03>, 0, 0.35, <0.2, 0.2, 0.5>)
Label("HARBOUR MARKET", FontSans, <0, 3.6, -7.97>, 180, 0.6, <0.55, 0.1, 0.1>)

// A stall: counter, posts, a striped awning and a sign, facing the middle of the hall.
#macro Stall(Name, C, Goods, P, Yaw)
  union {
    box { <-1.2, 0, -0.4>, <1.2, 0.9, 0.4> texture { Wood } }
    cylinder { <-1.15, 0, 0.35>, <-1.15, 2.4, 0.35>, 0.04 Matte(<0.3, 0.3, 0.3>) }
    cylinder { <1.15, 0, 0.35>, <1.15, 2.4, 0.35>, 0.04 Matte(<0.3, 0.3, 0.3>) }
    box { <-1.3, 2.3, -0.9>, <1.3, 2.4, 0.45>
      texture { pigment { gradient x color_map { [0.5 rgb C] [0.5 rgb 1] } scale 0.4 } finish { ambient 0.2 } } }
    box { <-0.9, 2.45, 0.3>, <0.9, 2.85, 0.34> Matte(<0.98, 0.96, 0.9>) }
    Label(Name, FontSans, <0, 2.65, 0.36>, 180, 0.26, C * 0.7)
    #local I = 0;
    #while (I < 9)
      sphere { <-0.9 + I * 0.22, 0.99, -0.1 + mod(I, 2) * 0.15>, 0.09 Matte(Goods) }
      #local I = I + 1;
    #end
    rotate y*Yaw translate P
  }
#end
Stall("FISH", <0.15, 0.35, 0.75>, <0.7, 0.75, 0.8>, <-3.5, 0, -5>, 0)
Stall("FRUIT", <0.8, 0.35, 0.1>, <0.95, 0.45, 0.1>, <0, 0, -6>, 0)
Stall("BREAD", <0.7, 0.5, 0.15>, <0.8, 0.6, 0.35>, <3.5, 0, -5>, 0)
Stall("CHEESE", <0.85, 0.75, 0.1>, <0.95, 0.85, 0.35>, <-4.5, 0, -0.5>, 90)
Stall("FLOWERS", <0.75, 0.2, 0.5>, <0.9, 0.3, 0.6>, <4.5, 0, -0.5>, -90)

// Crates of apples and a bench by the door.
box { <-1.8, 0, -3.2>, <-1.2, 0.45, -2.6> texture { Wood } }
box { <1.2, 0, -3.2>, <1.8, 0.45, -2.6> texture { Wood } }
#declare I = 0;
#while (I < 6)
  sphere { <-1.7 + mod(I, 3) * 0.2, 0.5, -3.05 + div(I, 3) * 0.25>, 0.09 Matte(<0.75, 0.1, 0.1>) }
  sphere { <1.3 + mod(I, 3) * 0.2, 0.5, -3.05 + div(I, 3) * 0.25>, 0.09 Matte(<0.4, 0.7, 0.15>) }
  #declare I = I + 1;
#end
box { <2, 0.45, 3.4>, <4, 0.5, 3.8> texture { Wood } }
box { <2.1, 0, 3.5>, <2.2, 0.45, 3.7> texture { Wood } } box { <3.8, 0, 3.5>, <3.9, 0.45, 3.7> texture { Wood } }

CeilingLight(<0, 4.5, -1>, 0.6)
CeilingLight(<-3.5, 4.5, -5>, 0.45)
CeilingLight(<3.5, 4.5, -5>, 0.45)
