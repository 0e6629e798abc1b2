-- Pets of the sample game.
local Pets = {}
Pets.list = { "Cat" }
return Pets
