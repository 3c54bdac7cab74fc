// A photo studio: a paper backdrop ahead (+z), lights, a camera and a desk.
#include "common.inc"

Room(-4, -3, 4, 5, 3.4, <0.35, 0.37, 0.42>, Tiles, union { DoorHole(-4, -1.5, 1) })
DoorFrame(-4, -1.5, 1)
box { <-4.6, 0, -2.5>, <-4.5, 2.5, -0.5> Matte(<0.15, 0.15, 0.15>) }
Label("STUDIO", FontSans, <-3.0, 2.7, 4.97>, 0, 0.4, <0.95, 0.95, 0.95>)
// The ON AIR lamp above the door.
box { <-3.99, 2.35, -2.1>, <-3.9, 2.7, -0.9> texture { pigment { color rgb <0.9, 0.1, 0.1> } finish { ambient 0.9 } } }
Label("ON AIR", FontSans, <-3.88, 2.525, -1.5>, -90, 0.22, <1, 1, 1>)

// The paper backdrop curving from the wall onto the floor.
union {
  box { <-2, 0.6, 4.8>, <2, 3.2, 4.85> }
  intersection { cylinder { <-2, 0.6, 4.2>, <2, 0.6, 4.2>, 0.6 } box { <-2, 0, 4.2>, <2, 0.6, 4.85> }
    #ifdef (PlanView) #else inverse #end }
  box { <-2, 0, 2.2>, <2, 0.005, 4.2> }
  texture { pigment { color rgb <0.95, 0.85, 0.6> } finish { ambient 0.3 diffuse 0.7 } }
}
cylinder { <-2.1, 3.2, 4.82>, <2.1, 3.2, 4.82>, 0.06 Matte(<0.2, 0.2, 0.2>) }
// A chair on the backdrop.
union { box { <-0.3, 0.45, 3.2>, <0.3, 0.5, 3.8> } box { <-0.3, 0.5, 3.75>, <0.3, 1.1, 3.8> }
  cylinder { <0, 0, 3.5>, <0, 0.45, 3.5>, 0.04 } Matte(<0.7, 0.15, 0.15>) }
// Two softboxes on stands.
#macro Softbox(P, Yaw)
  union {
    cylinder { <0, 0, 0>, <0, 1.8, 0>, 0.03 Matte(<0.1, 0.1, 0.1>) }
    box { <-0.4, 1.5, -0.05>, <0.4, 2.3, 0.05> texture { pigment { color rgb 1 } finish { ambient 1 diffuse 0 } } }
    rotate y*Yaw translate P }
#end
Softbox(<-2.3, 0, 2.2>, 40)
Softbox(<2.3, 0, 2.2>, -40)
light_source { <-2.1, 1.9, 2.0> color rgb 0.6 }
light_source { <2.1, 1.9, 2.0> color rgb 0.6 }
// The camera on its tripod, pointing at the chair.
union {
  cylinder { <0, 0, 1.2>, <0, 1.2, 1.0>, 0.02 } cylinder { <-0.25, 0, 0.85>, <0, 1.2, 1.0>, 0.02 } cylinder { <0.25, 0, 0.85>, <0, 1.2, 1.0>, 0.02 }
  box { <-0.12, 1.2, 0.9>, <0.12, 1.38, 1.1> } cylinder { <0, 1.29, 1.1>, <0, 1.29, 1.25>, 0.06 }
  Matte(<0.1, 0.1, 0.12>)
}
// The desk with a monitor by the right wall.
box { <3.0, 0.75, -2.5>, <3.9, 0.8, 0> texture { Wood } }
box { <3.05, 0, -2.45>, <3.85, 0.75, -2.4> texture { Wood } } box { <3.05, 0, -0.1>, <3.85, 0.75, -0.05> texture { Wood } }
box { <3.6, 0.85, -1.8>, <3.65, 1.4, -0.8> Matte(<0.05, 0.05, 0.05>) }
box { <3.58, 0.88, -1.75>, <3.6, 1.37, -0.85> texture { pigment { color rgb <0.3, 0.5, 0.8> } finish { ambient 0.8 } } }
Label("EDIT", FontSans, <3.57, 1.12, -1.3>, 90, 0.12, <1, 1, 1>)

CeilingLight(<0, 3.4, -0.5>, 0.5)
