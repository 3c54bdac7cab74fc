// The landscape that hangs in the gallery; also served as the image spot's picture.
#version 3.7;
global_settings { assumed_gamma 1.0 }
camera { location <0, 1.2, -6> look_at <0, 1.6, 0> angle 60 }
light_source { <-30, 40, -20> color rgb 1.1 }
sky_sphere { pigment { gradient y color_map { [0 rgb <0.95, 0.7, 0.45>] [0.25 rgb <0.45, 0.6, 0.9>] [1 rgb <0.2, 0.3, 0.7>] } } }
sphere { <-6, 5, 40>, 2.5 texture { pigment { color rgb <1, 0.9, 0.6> } finish { ambient 1 diffuse 0 } } }
plane { y, 0 texture { pigment { color rgb <0.2, 0.4, 0.7> } finish { ambient 0.2 reflection 0.3 } } }
#declare I = 0;
#while (I < 5)
  sphere { <-14 + I * 7, -3, 28 + mod(I, 2) * 6>, 7 texture { pigment { color rgb <0.2 + 0.05 * I, 0.45, 0.2> } finish { ambient 0.2 } } }
  #declare I = I + 1;
#end
union {
  box { <-0.8, 0.1, -0.3>, <0.8, 0.4, 0.3> }
  cylinder { <0, 0.4, 0>, <0, 2.2, 0>, 0.04 }
  texture { pigment { color rgb <0.6, 0.2, 0.15> } finish { ambient 0.2 } }
  translate <1.5, 0, 4>
}
triangle { <1.55, 0.5, 4>, <1.55, 2.1, 4>, <2.6, 0.6, 4> texture { pigment { color rgb <0.98, 0.96, 0.9> } finish { ambient 0.3 } } }
