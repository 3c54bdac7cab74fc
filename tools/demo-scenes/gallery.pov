// Two gallery halls side by side, joined by an arch in their shared wall at x = 5:
// hall 1 around (0, 0), hall 2 around (10, 0). Also drawn from above as the floorplan.
#include "common.inc"

#declare WallC = <0.93, 0.92, 0.88>;
Room(-5, -5, 15, 5, 3.6, WallC, Planks, union { box { <-6, -1, -6>, <-5.5, 5, 6> } })
// The shared wall with its arch.
difference {
  box { <4.9, 0, -5>, <5.1, 3.6, 5> }
  union { box { <4.8, 0, -1.0>, <5.2, 2.2, 1.0> } cylinder { <4.8, 2.2, 0>, <5.2, 2.2, 0>, 1.0 } }
  Matte(WallC)
}
Label("HALL 1", FontSerif, <0, 3.0, -4.97>, 180, 0.4, <0.25, 0.25, 0.3>)
Label("HALL 2", FontSerif, <10, 3.0, 4.97>, 0, 0.4, <0.25, 0.25, 0.3>)
Label("HALL 2", FontSerif, <4.88, 3.4, 0>, 90, 0.25, <0.25, 0.25, 0.3>)
Label("HALL 1", FontSerif, <5.12, 3.4, 0>, -90, 0.25, <0.25, 0.25, 0.3>)

// A framed picture centred on P on a wall seen looking along Yaw, W by H metres, with a plaque below.
#macro Picture(Pig, P, Yaw, W, H, Title)
  union {
    box { <-W / 2 - 0.08, -H / 2 - 0.08, 0.01>, <W / 2 + 0.08, H / 2 + 0.08, 0.05> texture { Wood } }
    box { <-W / 2, -H / 2, -0.001>, <W / 2, H / 2, 0.01>
      texture { pigment { Pig } finish { ambient 0.45 diffuse 0.6 } } }
    box { <-0.3, -H / 2 - 0.35, 0.02>, <0.3, -H / 2 - 0.2, 0.05> Matte(<0.85, 0.8, 0.6>) }
    Label(Title, FontSerif, <0, -H / 2 - 0.275, 0.015>, 0, 0.07, <0.15, 0.12, 0.05>)
    rotate y*Yaw translate P
  }
#end
// The landscape, front wall of hall 1.
Picture(pigment { image_map { png "harbour-dawn.png" interpolate 2 } translate <-0.5, -0.5, 0> scale <1.6, 1.2, 1> },
  <0, 1.6, 4.94>, 0, 1.6, 1.2, "Harbour Dawn")
Picture(pigment { checker color rgb <0.8, 0.15, 0.1> color rgb <0.95, 0.9, 0.8> scale 0.2 },
  <-4.94, 1.6, 1.5>, -90, 1.0, 1.0, "Squares")
Picture(pigment { gradient y color_map { [0 rgb <0.1, 0.2, 0.5>] [0.5 rgb <0.9, 0.5, 0.2>] [1 rgb <0.1, 0.2, 0.5>] } scale 1.2 translate -0.6 * y },
  <-4.94, 1.6, -2>, -90, 1.0, 1.4, "Dusk")
Picture(pigment { bozo turbulence 0.5 color_map { [0 rgb <0.2, 0.5, 0.3>] [1 rgb <0.9, 0.9, 0.5>] } scale 0.15 },
  <0, 1.6, -4.94>, 180, 1.8, 1.1, "Meadow")
Picture(pigment { radial frequency 12 color_map { [0.5 rgb <0.1, 0.1, 0.4>] [0.5 rgb <0.9, 0.8, 0.2>] } rotate x*90 },
  <10, 1.6, -4.94>, 180, 1.2, 1.2, "Sunburst")
Picture(pigment { spotted color_map { [0 rgb <0.5, 0.1, 0.4>] [1 rgb <0.95, 0.7, 0.8>] } scale 0.1 },
  <14.94, 1.6, 0>, 90, 1.6, 1.0, "Blossom")
Picture(pigment { marble turbulence 1 color_map { [0 rgb <0.2, 0.2, 0.2>] [1 rgb <0.9, 0.9, 0.9>] } scale 0.3 },
  <12.5, 1.6, 4.94>, 0, 1.0, 1.3, "Stone")

// A sculpture on a plinth in hall 1, and benches.
box { <2.2, 0, -2.8>, <2.8, 1.0, -2.2> Matte(<0.95, 0.95, 0.95>) }
union { torus { 0.2, 0.06 rotate x*90 translate y*0.25 } sphere { 0, 0.15 translate y*0.55 }
  translate <2.5, 1.0, -2.5> texture { pigment { color rgb <0.75, 0.5, 0.2> } finish { ambient 0.2 specular 0.6 metallic } } }
Label("No. 7", FontSerif, <2.5, 0.8, -2.19>, 180, 0.08, <0.2, 0.2, 0.2>)
#macro Bench(P, Yaw)
  union { box { <-0.8, 0.4, -0.2>, <0.8, 0.45, 0.2> texture { Wood } }
    box { <-0.7, 0, -0.15>, <-0.6, 0.4, 0.15> Matte(<0.2, 0.2, 0.2>) } box { <0.6, 0, -0.15>, <0.7, 0.4, 0.15> Matte(<0.2, 0.2, 0.2>) }
    rotate y*Yaw translate P }
#end
Bench(<0, 0, 2.5>, 0)
Bench(<10, 0, -1.5>, 0)

CeilingLight(<0, 3.6, 0>, 0.6)
CeilingLight(<10, 3.6, 0>, 0.6)
#ifdef (PlanView) light_source { <5, 20, -3> color rgb 0.8 } #end
// On the plan: the names of the halls on their floors and the arch between them.
#ifdef (PlanView)
  #macro FloorName(Str, X, Z)
    #local T = text { ttf FontSans Str 0.02, 0 }
    object { T translate -(min_extent(T) + max_extent(T)) / 2 scale <1.2, 1.2, 1> rotate x*90 translate <X, 0.05, Z>
      texture { pigment { color rgb <0.2, 0.25, 0.4> } finish { ambient 1 diffuse 0 } } }
  #end
  FloorName("HALL 1", 0, -4)
  FloorName("HALL 2", 10, -4)
  box { <4.85, 3.59, -1.0>, <5.15, 3.7, 1.0> texture { pigment { color rgb <0.55, 0.36, 0.2> } finish { ambient 1 diffuse 0 } } }
#end
